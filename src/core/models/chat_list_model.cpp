/*
 * Shows the project's chat as rows and passes on only what changed. The messages stay in the
 * ProjectModel; here are kept the ids of the rows as shown, the latest streamed frames and a map
 * from id to place in the store. onChat() walks the shown ids towards the store's order with
 * removals, insertions and updates, or resets when that cannot explain the difference. onLive()
 * compares old and new frames and touches just their rows.
 */
#include "core/models/chat_list_model.h"

#include "core/project/project_model.h"

#include <QSet>

#include <algorithm>

ChatListModel::ChatListModel(ProjectModel &model, QObject *parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_ids(idsOf(model.chat()))
    , m_live(model.live())
{
    placeRows();
    connect(&model, &ProjectModel::chatChanged, this, &ChatListModel::onChat);
    connect(&model, &ProjectModel::liveChanged, this, &ChatListModel::onLive);
}

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Looked up by id, not by row: while onChat() steps through its changes, rows and store places
    // differ. A row whose message has already left the store yields an empty value.
    const auto place = m_places.constFind(m_ids.at(index.row()));
    if (place == m_places.cend())
        return {};
    const ChatMessage &message = m_model.chat().at(*place);
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case MessageRole:
        return QVariant::fromValue(message);
    case LiveRole: {
        const auto frame = m_live.constFind(message.id);
        return QVariant::fromValue(frame == m_live.cend() ? std::optional<LiveFrame>() : std::optional(*frame));
    }
    case IsLastRole:
        return index.row() == m_ids.size() - 1;
    case IdRole:
        return message.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const
{
    return {{MessageRole, "message"}, {LiveRole, "live"}, {IsLastRole, "isLast"}, {IdRole, "id"}};
}

QStringList ChatListModel::idsOf(const QList<ChatMessage> &chat) const
{
    QStringList ids;
    ids.reserve(chat.size());
    for (const ChatMessage &message : chat)
        ids.append(message.id);
    return ids;
}

void ChatListModel::placeRows()
{
    m_places.clear();
    const QList<ChatMessage> &chat = m_model.chat();
    m_places.reserve(chat.size());
    for (int i = 0; i < chat.size(); ++i)
        m_places.insert(chat.at(i).id, i);
}

void ChatListModel::onChat(const RowChanges &changes)
{
    // Comes before any row signal, as views may call data() in the middle of the changes.
    placeRows();
    const QStringList now = idsOf(m_model.chat());
    // Shown ids without the removed ones must equal the new ids without the inserted ones. Shown a
    // b c, now a c d, b removed and d inserted: both sides are a c, so single steps suffice.
    QStringList kept = m_ids;
    kept.removeIf([&](const QString &id) { return changes.removed.contains(id); });
    QStringList rest = now;
    rest.removeIf([&](const QString &id) { return changes.inserted.contains(id); });
    // Anything but removals and insertions (a load, or rows that moved) shows anew.
    if (changes.reset || kept != rest) {
        beginResetModel();
        m_ids = now;
        endResetModel();
        return;
    }
    if (changes.isEmpty())
        return;
    const QString formerLast = m_ids.value(m_ids.size() - 1);
    for (int row = int(m_ids.size()) - 1; row >= 0; --row) {
        if (!changes.removed.contains(m_ids.at(row)))
            continue;
        beginRemoveRows({}, row, row);
        m_ids.removeAt(row);
        endRemoveRows();
    }
    // Going upwards, the rows before this one are already final, so the index in the new list is
    // the right place to insert.
    for (int row = 0; row < now.size(); ++row) {
        if (!changes.inserted.contains(now.at(row)))
            continue;
        beginInsertRows({}, row, row);
        m_ids.insert(row, now.at(row));
        endInsertRows();
    }
    for (const QString &id : changes.updated) {
        const int row = int(m_ids.indexOf(id));
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
    // The row that was last and the row that is last now, when both were there before.
    if (!m_ids.isEmpty() && m_ids.constLast() != formerLast) {
        // Appending c to a b signals b here; c is new and needs no signal. If the former last row
        // was removed, the index is -1 and nothing is sent.
        lastChanged(int(m_ids.indexOf(formerLast)));
        if (!changes.inserted.contains(m_ids.constLast()))
            lastChanged(int(m_ids.size()) - 1);
    }
}

void ChatListModel::lastChanged(int row)
{
    if (row < 0)
        return;
    Q_EMIT dataChanged(index(row), index(row), {IsLastRole});
}

void ChatListModel::onLive(const QHash<QString, LiveFrame> &live)
{
    QSet<QString> ids;
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        // The second test catches a new frame that equals a default-constructed one.
        if (m_live.value(it.key()) != it.value() || !m_live.contains(it.key()))
            ids.insert(it.key());
    }
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (!live.contains(it.key()))
            ids.insert(it.key());
    }
    // Stored before the signals, so that views reading LiveRole in response get the new frames.
    m_live = live;
    for (const QString &id : std::as_const(ids)) {
        const int row = int(m_ids.indexOf(id));
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {LiveRole});
    }
}
