/*
 * Keeps the cards of one column and turns a new list or a single card into row signals for the
 * views. setCards() first drops cards that left, then either patches the rest in place or, when
 * kept cards changed order, resets the model. put() updates or moves one card and relies on the
 * list being sorted by the order it is handed. Both match cards by story id in m_cards, so an id
 * may stand in a column only once.
 */
#include "core/models/board_column_model.h"

#include "core/planning/board_figures.h"
#include "core/text/numbers_p.h"

#include <QMimeData>
#include <QSet>

namespace {

QSet<QString> idsOf(const QList<BoardCardData> &cards)
{
    QSet<QString> ids;
    ids.reserve(cards.size());
    for (const BoardCardData &card : cards)
        ids.insert(card.story.id);
    return ids;
}

} // namespace

void BoardColumnModel::removeGone(const QList<BoardCardData> &cards)
{
    const QSet<QString> kept = idsOf(cards);
    // Runs are removed from the end backwards, so rows still to be visited keep their indices.
    // With A x y B and x, y gone, last stops at 2 and first at 1; rows 1 to 2 go and the walk
    // continues at 0.
    for (qsizetype last = m_cards.size() - 1; last >= 0;) {
        if (kept.contains(m_cards[last].story.id)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !kept.contains(m_cards[first - 1].story.id))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_cards.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

bool BoardColumnModel::sameOrder(const QList<BoardCardData> &cards) const
{
    // The cards left after removeGone() must stand in the new list in the same order.
    const QSet<QString> held = idsOf(m_cards);
    // The held row expected next; cards new to the column are passed over. Held A C against A B C
    // gives true, against C A false. A held id listed twice is also false, because next has moved
    // past it.
    qsizetype next = 0;
    for (const BoardCardData &card : cards) {
        if (!held.contains(card.story.id))
            continue;
        if (next >= m_cards.size() || m_cards[next].story.id != card.story.id)
            return false;
        ++next;
    }
    return true;
}

void BoardColumnModel::setCards(const QList<BoardCardData> &cards)
{
    // Has to come first: the order check and the merge below count on each held card being in the
    // new list.
    removeGone(cards);
    if (!sameOrder(cards)) {
        beginResetModel();
        m_cards = cards;
        endResetModel();
        return;
    }
    const QSet<QString> held = idsOf(m_cards);
    // Before each round rows 0 to i - 1 match the new list, so a held cards[i] sits at m_cards[i].
    // With A C held and A B C new, B goes in at 1 and C is then met at 2.
    for (qsizetype i = 0; i < cards.size();) {
        if (held.contains(cards[i].story.id)) {
            if (m_cards[i] != cards[i]) {
                m_cards[i] = cards[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < cards.size() && !held.contains(cards[end].story.id))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        m_cards.insert(i, end - i, BoardCardData{});
        for (qsizetype k = i; k < end; ++k)
            m_cards[k] = cards[k];
        endInsertRows();
        i = end;
    }
}

qsizetype BoardColumnModel::rowOf(const QString &id) const
{
    const auto found = std::find_if(m_cards.cbegin(), m_cards.cend(),
                                    [&id](const BoardCardData &card) { return card.story.id == id; });
    return found == m_cards.cend() ? -1 : found - m_cards.cbegin();
}

void BoardColumnModel::remove(const QString &id)
{
    const qsizetype row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_cards.remove(row);
    endRemoveRows();
}

void BoardColumnModel::put(const BoardCardData &card, const Before &before)
{
    const qsizetype held = rowOf(card.story.id);
    if (held >= 0) {
        // The card keeps its row only if it still sorts between its neighbours; a missing
        // neighbour counts as fitting.
        const bool fitsAbove = held == 0 || before(m_cards[held - 1].story, card.story);
        const bool fitsBelow = held + 1 == m_cards.size() || before(card.story, m_cards[held + 1].story);
        if (fitsAbove && fitsBelow) {
            if (m_cards[held] != card) {
                m_cards[held] = card;
                Q_EMIT dataChanged(index(int(held)), index(int(held)));
            }
            return;
        }
        remove(card.story.id);
    }
    // A binary search, so the stale card had to go first: its old place could break the sorting.
    // The card lands ahead of the first one that does not stand before it.
    const auto place = std::partition_point(m_cards.cbegin(), m_cards.cend(), [&](const BoardCardData &other) {
        return before(other.story, card.story);
    });
    const qsizetype row = place - m_cards.cbegin();
    beginInsertRows({}, int(row), int(row));
    m_cards.insert(row, card);
    endInsertRows();
}

qint64 BoardColumnModel::points() const
{
    qint64 sum = 0;
    for (const BoardCardData &card : m_cards)
        sum = Numbers::add(sum, card.story.meta.points);
    return sum;
}

int BoardColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant BoardColumnModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StoryRow &story = m_cards[index.row()].story;
    switch (role) {
    case Qt::DisplayRole:
        return story.title;
    case Qt::AccessibleTextRole:
        return story.meta.key + QLatin1Char(' ') + story.title;
    default:
        return {};
    }
}

Qt::ItemFlags BoardColumnModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Selectable, as a list drags only its selected items: the press that starts a drag selects the card.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList BoardColumnModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *BoardColumnModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    // The caller takes ownership. Only the first index counts, so a drag carries one card.
    auto *data = new QMimeData;
    data->setText(BoardFigures::dragPrefix + m_cards[indexes.first().row()].story.id);
    return data;
}

Qt::DropActions BoardColumnModel::supportedDragActions() const
{
    return Qt::MoveAction;
}
