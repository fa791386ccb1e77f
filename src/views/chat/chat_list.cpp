#include "views/chat/chat_list.h"

#include "core/edits/chat_filing.h"
#include "core/models/chat_list_model.h"
#include "core/project/project_model.h"
#include "views/chat/chat_styles.h"
#include "views/chat/message_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

//! Rows built beyond each edge of the view, so a short scroll finds them ready.
constexpr int overscan = 200;

//! How long a new message takes to scroll into view.
constexpr int easeMilliseconds = 200;

} // namespace

ChatList::ChatList(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people,
                   ChatListModel &list, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_styles(styles)
    , m_model(model)
    , m_people(people)
    , m_list(list)
{
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(tr("Messages"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(false);
    m_ease.setStartValue(0.0);
    m_ease.setEndValue(1.0);
    m_ease.setDuration(easeMilliseconds);
    m_ease.setEasingCurve(QEasingCurve::OutCubic);
    // The end is read at every step, as rows measured on the way move it.
    connect(&m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &share) {
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(m_easeFrom + qRound((bar->maximum() - m_easeFrom) * share.toDouble()));
    });
    connect(&m_ease, &QVariantAnimation::finished, this, [this] { arrange(true); });
    // The rows' labels draw in the colour they were given, not in the text colour of a
    // scroll area's base.
    viewport()->setBackgroundRole(QPalette::Window);

    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        readRows();
        arrange(true);
    });
    connect(&list, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            m_rows.insert(row, Row{m_list.index(row).data(ChatListModel::IdRole).toString(), guess(row)});
        // Older messages come above the view's rows and leave them where they stand.
        if (last < m_rows.size() - 1)
            arrange();
        else
            easeToEnd();
    });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (int row = last; row >= first; --row) {
            delete m_views.take(m_rows.takeAt(row).id);
        }
        easeToEnd();
    });
    connect(&list, &QAbstractItemModel::rowsMoved, this, [this] {
        readRows();
        arrange();
    });
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                const bool content = roles.isEmpty() || roles.contains(ChatListModel::LiveRole)
                    || roles.contains(ChatListModel::MessageRole);
                for (int row = from.row(); row <= to.row(); ++row) {
                    const QString id = m_rows.at(row).id;
                    m_rows[row].width = -1;
                    if (content)
                        m_rows[row].guess = guess(row);
                    // A row in view is measured at once: a guess would place the others
                    // wrongly for a pass and build rows that end up out of view.
                    if (MessageView *view = m_views.value(id)) {
                        showRow(view, row);
                        measure(view, m_rows[row]);
                    }
                }
                arrange(content);
            });
    connect(&model, &ProjectModel::recordsChanged, this, [this](const QString &collection) {
        if (collection == QLatin1String("upload"))
            refreshUploads();
    });
    connect(&model, &ProjectModel::filesChanged, this, &ChatList::refreshTree);
    connect(&model, &ProjectModel::versionsChanged, this, &ChatList::refreshTree);
    m_uploads = ChatUpload::stored(model);
    readRows();
}

void ChatList::readRows()
{
    for (MessageView *view : std::as_const(m_views))
        delete view;
    m_views.clear();
    m_rows.clear();
    for (int row = 0; row < m_list.rowCount(); ++row)
        m_rows.append(Row{m_list.index(row).data(ChatListModel::IdRole).toString(), guess(row)});
}

void ChatList::setLead(QWidget *lead)
{
    if (lead == m_lead)
        return;
    delete m_lead;
    m_lead = lead;
    if (lead) {
        lead->setParent(viewport());
        lead->show();
    }
    arrange(true);
}

int ChatList::rowWidth() const
{
    const QMargins padding = m_styles.panel.listPadding;
    return std::max(1, viewport()->width() - padding.left() - padding.right());
}

int ChatList::guess(int row) const
{
    // About as high as its text wrapped at the width, with room for a reply's parts.
    const ChatMessage message = m_list.index(row).data(ChatListModel::MessageRole).value<ChatMessage>();
    const QFontMetrics metrics(m_styles.message.bubbleFont);
    const int width = std::max(1, rowWidth() - m_styles.message.userIndent);
    const qsizetype characters = message.text.size();
    const int lines = 1 + int(characters * metrics.averageCharWidth() / width) + int(message.text.count(u'\n'));
    const int cards = int(message.cards.value_or(QList<ChatCard>()).size() + message.attachments.size());
    return lines * metrics.lineSpacing() + 20 + cards * 60;
}

int ChatList::heightOf(const Row &row, int width)
{
    return row.width == width ? row.height : row.guess;
}

void ChatList::forget(const QString &id)
{
    for (Row &row : m_rows) {
        if (row.id == id)
            row.width = -1;
    }
}

void ChatList::placeRows()
{
    const ChatPanelStyle &panel = m_styles.panel;
    int y = panel.listPadding.top();
    if (m_lead) {
        y += m_lead->hasHeightForWidth() ? m_lead->heightForWidth(rowWidth()) : m_lead->sizeHint().height();
        if (!m_rows.isEmpty())
            y += panel.rowSpacing;
    }
    m_tops.resize(m_rows.size() + 1);
    const int width = rowWidth();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += heightOf(m_rows.at(i), width) + panel.rowSpacing;
    }
    if (!m_rows.isEmpty())
        y -= panel.rowSpacing;
    // The one-pixel "end" row.
    m_tops[m_rows.size()] = y + 1 + panel.listPadding.bottom();
}

int ChatList::contentHeight() const
{
    return m_tops.isEmpty() ? 0 : m_tops.last();
}

void ChatList::showRow(MessageView *view, int row) const
{
    const QModelIndex index = m_list.index(row);
    view->show(index.data(ChatListModel::MessageRole).value<ChatMessage>(),
               index.data(ChatListModel::LiveRole).value<std::optional<LiveFrame>>(),
               index.data(ChatListModel::IsLastRole).toBool(), m_now());
}

MessageView *ChatList::viewFor(int row)
{
    const QString id = m_rows.at(row).id;
    if (MessageView *view = m_views.value(id))
        return view;
    // A row built again is measured again: what it shows may have changed while it was away.
    m_rows[row].width = -1;
    auto *view = new MessageView(m_styles, m_model, m_people, m_uploads, viewport());
    connect(view, &MessageView::opened, this, &ChatList::opened);
    connect(view, &MessageView::answered, this, &ChatList::answered);
    showRow(view, row);
    m_views.insert(id, view);
    return view;
}

void ChatList::measure(MessageView *view, Row &row)
{
    const int width = rowWidth();
    if (row.width == width)
        return;
    row.height = view->heightForWidth(width);
    row.width = width;
}

void ChatList::arrange(bool toEnd)
{
    if (m_arranging)
        return;
    m_arranging = true;
    // A jump to the end cuts an ease short; until then the ease brings the end into view.
    if (toEnd)
        m_ease.stop();
    // At the end, the view follows it; an ease on its way there is left to end.
    m_toEnd = m_toEnd || toEnd || (m_pinned && m_ease.state() != QAbstractAnimation::Running);
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();

    // Keeps the first row in view where it stands while rows above it are measured or come.
    placeRows();
    int anchor = -1;
    int anchorOffset = 0;
    if (!m_toEnd) {
        const auto kept = std::find_if(m_rows.cbegin(), m_rows.cend(), [this](const Row &row) { return row.id == m_anchorId; });
        if (!m_anchorId.isEmpty() && kept != m_rows.cend()) {
            anchor = int(kept - m_rows.cbegin());
            anchorOffset = m_anchorOffset;
        } else {
            const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, bar->value());
            anchor = int(std::max<qsizetype>(0, first - m_tops.cbegin() - 1));
            if (anchor < m_rows.size())
                anchorOffset = m_tops.at(anchor) - bar->value();
            else
                anchor = -1;
        }
    }

    int top = 0;
    QSet<QString> shown;
    for (int pass = 0; pass < 4; ++pass) {
        placeRows();
        top = m_toEnd ? std::max(0, contentHeight() - height)
            : anchor >= 0 ? std::max(0, m_tops.at(anchor) - anchorOffset)
                          : bar->value();
        top = std::min(top, std::max(0, contentHeight() - height));
        const auto begin = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, top - overscan);
        const int first = int(std::max<qsizetype>(0, begin - m_tops.cbegin() - 1));
        bool changed = false;
        shown.clear();
        for (int row = first; row < m_rows.size() && m_tops.at(row) < top + height + overscan; ++row) {
            MessageView *view = viewFor(row);
            const int before = heightOf(m_rows.at(row), rowWidth());
            measure(view, m_rows[row]);
            changed = changed || heightOf(m_rows.at(row), rowWidth()) != before;
            shown.insert(m_rows.at(row).id);
        }
        if (!changed)
            break;
    }
    placeRows();

    for (auto it = m_views.begin(); it != m_views.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_views.erase(it);
    }

    const QMargins padding = m_styles.panel.listPadding;
    const int width = rowWidth();
    if (m_lead) {
        m_lead->setGeometry(padding.left(), padding.top() - top,
                            width, m_lead->hasHeightForWidth() ? m_lead->heightForWidth(width) : m_lead->sizeHint().height());
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        MessageView *view = m_views.value(m_rows.at(row).id);
        if (!view)
            continue;
        view->setGeometry(padding.left(), m_tops.at(row) - top, width, heightOf(m_rows.at(row), width));
        view->setVisible(true);
    }

    bar->setPageStep(height);
    bar->setRange(0, std::max(0, contentHeight() - height));
    bar->setValue(top);
    if (m_toEnd)
        m_pinned = true;
    keepAnchor(top);
    m_toEnd = false;
    m_arranging = false;
}

void ChatList::keepAnchor(int top)
{
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, top);
    const qsizetype anchor = std::max<qsizetype>(0, first - m_tops.cbegin() - 1);
    m_anchorId = anchor < m_rows.size() ? m_rows.at(anchor).id : QString();
    m_anchorOffset = anchor < m_rows.size() ? m_tops.at(anchor) - top : 0;
}

void ChatList::scrollToEnd()
{
    m_ease.stop();
    arrange(true);
}

void ChatList::easeToEnd()
{
    // The rows stay put for the ease to start from, also at the end.
    const bool pinned = std::exchange(m_pinned, false);
    arrange();
    m_pinned = pinned;
    m_easeFrom = verticalScrollBar()->value();
    m_ease.stop();
    m_ease.start();
}

void ChatList::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    reshow();
}

void ChatList::reshow()
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (MessageView *view = m_views.value(m_rows.at(row).id)) {
            showRow(view, row);
            m_rows[row].width = -1;
        }
    }
    arrange();
}

QList<MessageView *> ChatList::rowViews() const
{
    QList<MessageView *> views;
    for (const Row &row : m_rows) {
        if (MessageView *view = m_views.value(row.id))
            views.append(view);
    }
    return views;
}

MessageView *ChatList::rowView(const QString &id) const
{
    return m_views.value(id);
}

void ChatList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    arrange();
}

void ChatList::scrollContentsBy(int, int)
{
    // Moved by the user or the ease, not by the placing: what is now at the top stays.
    // Only the user's move decides whether the view follows the end.
    if (!m_arranging) {
        m_anchorId.clear();
        if (m_ease.state() != QAbstractAnimation::Running) {
            QScrollBar *bar = verticalScrollBar();
            m_pinned = bar->value() >= bar->maximum();
        }
    }
    arrange();
}

bool ChatList::viewportEvent(QEvent *event)
{
    // A lead or a row that changes size (the loading placeholder giving way, a reply
    // laid out anew once it ended) moves the rows: those in view are measured again.
    if (event->type() == QEvent::LayoutRequest) {
        for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
            forget(it.key());
        arrange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatList::refreshUploads()
{
    m_uploads = ChatUpload::stored(m_model);
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        it.value()->refreshUploads();
        forget(it.key());
    }
    arrange();
}

void ChatList::refreshTree()
{
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        it.value()->refreshTree();
        forget(it.key());
    }
    arrange();
}
