/*
 * Draws stories as table rows without a widget per row, and finds what was clicked by asking the
 * same rectangle methods that painting uses. The width given to setRows() decides the row height
 * and which columns appear, while positions follow the widget's real width. Unsent marks and
 * readiness are looked up from the model whenever a row is painted or its texts are asked for. A
 * click on a status goes through a permission check to one shared menu, whose choice starts an
 * asynchronous move; a failure comes back as the failed() signal.
 */
#include "views/planning/story_table.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/story_moves.h"
#include "core/planning/backlog_figures.h"
#include "core/planning/board_figures.h"
#include "core/planning/planning.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "views/planning/backlog_style.h"
#include "views/stories/status_colors.h"
#include "views/stories/status_menu.h"
#include "views/theme/styles.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int tablePaddingX = 14;
// Where the key starts on a one-line row; compact rows start at tablePaddingX instead.
constexpr int wideLeading = 46;
constexpr int keyWidth = 64;
constexpr int ownerWidth = 80;
constexpr int sprintWidth = 64;
constexpr int pointsWidth = 36;
constexpr int noteWidth = 180;
constexpr int tableGap = 12;

// The strings and people are taken by value because the coroutine outlives the call that started
// it. The model is a reference and must outlive the move; the table may be destroyed meanwhile,
// hence the guarded pointer.
QCoro::Task<> moveStatus(ProjectModel &model, QString fileId, QString key, QString status, QHash<QString, Person> people,
                         QPointer<StoryTable> table)
{
    QString sentence;
    try {
        co_await StoryMoves(model).move(fileId, status, people);
        // Success says nothing here; the code after the handler is reached by a failure alone.
        co_return;
    } catch (const std::exception &error) {
        sentence = BoardFigures::moveFailed(key, errorMessage(error));
    }
    if (table)
        Q_EMIT table->failed(sentence);
}

} // namespace

StoryTable::StoryTable(const BacklogStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                       QWidget *parent)
    : QWidget(parent), m_style(style), m_styles(styles), m_model(model), m_account(account)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Whether a story is unsent is read while painting, so a repaint is enough to follow the
    // outbox.
    connect(&ProjectEdits::of(model).outbox(), &Outbox::pendingChanged, this, qOverload<>(&QWidget::update));
}

StatusMenu *StoryTable::statusMenu()
{
    if (m_status)
        return m_status;
    m_status = new StatusMenu(m_styles.statusPill, this);
    m_status->hide();
    // The menu reports a file id rather than a row, so the choice still reaches the right story if
    // setRows() has changed the rows since it opened.
    connect(m_status, &StatusMenu::statusChosen, this, [this](const QString &id, const QString &status) {
        // The key is needed for the failure sentence. A file that is gone or has no story data
        // falls back to the key of a default StoryMeta.
        const QString key = m_model.files().value(id).story.value_or(StoryMeta{}).key;
        moveStatus(m_model, id, key, status, m_account.people(), this);
    });
    return m_status;
}

void StoryTable::setRows(const QList<StoryRow> &rows, int width)
{
    m_rows = rows;
    m_width = width;
    // The width must be stored before this, since rowHeight() depends on it through isCompact().
    // Each row adds one pixel for its rule: three rows of 40 take 123.
    setFixedHeight(int(m_rows.size()) * (rowHeight() + 1));
    update();
}

int StoryTable::rowHeight() const
{
    return isCompact() ? m_style.compactRowHeight : m_style.rowHeight;
}

QRect StoryTable::rowRect(int row) const
{
    // Skips the rule's pixel above the row: with a height of 40, row 2 has its rule at 82 and its
    // content from 83.
    return {0, row * (rowHeight() + 1) + 1, width(), rowHeight()};
}

QSize StoryTable::sizeHint() const
{
    return {m_width, int(m_rows.size()) * (rowHeight() + 1)};
}

StoryTable::Cells StoryTable::cells(const StoryRow &story) const
{
    const StoryMeta &meta = story.meta;
    const std::optional<ActiveSprint> running = m_model.fact<ActiveSprint>(QStringLiteral("sprint"));
    Cells cells;
    cells.owner = BacklogFigures::ownerLabel(m_model.ownerName(meta.owner, m_account.people()));
    cells.sprint = BacklogFigures::sprintLabel(meta.sprint, running);
    cells.points = BacklogFigures::pointsLabel(meta.points);
    const auto file = m_model.files().constFind(story.id);
    // A story whose file the model doesn't hold is judged with a null file.
    const bool ready = Planning::isReady(file == m_model.files().cend() ? nullptr : &*file, meta,
                                         m_model.versions().value(story.id));
    // A blocked story isn't marked as shaping even when it isn't ready, as its status already
    // tells why it waits.
    cells.shaping = !ready && meta.status != QLatin1String("blocked");
    cells.note = meta.note.value_or(QString());
    cells.unsent = ProjectEdits::of(m_model).outbox().pendingFile(story.id);
    return cells;
}

QStringList StoryTable::texts(int row) const
{
    const StoryRow &story = m_rows.at(row);
    const Cells cells = this->cells(story);
    // The width thresholds here repeat those in paintEvent() and must change together with them.
    // The title has to stay at index 1, where titleRect() reads it.
    QStringList texts{story.meta.key, story.title};
    if (isCompact())
        return texts << summary(cells) << StoryStatus::labelFor(story.meta.status);
    if (cells.unsent)
        texts << unsentText();
    if (m_width >= 760 && cells.shaping)
        texts << tr("Shaping");
    if (m_width >= 960 && !cells.note.isEmpty())
        texts << cells.note;
    if (m_width >= 760)
        texts << cells.owner;
    return texts << cells.sprint << cells.points << StoryStatus::labelFor(story.meta.status);
}

QString StoryTable::unsentText()
{
    return tr("Not saved yet");
}

int StoryTable::paintChip(QPainter &painter, const QFont &font, const QString &text, const QColor &color, int right,
                          int centreY)
{
    // Eight pixels of padding on either side, so a text of 40 gives a chip of 56.
    const int chipWidth = QFontMetrics(font).horizontalAdvance(text) + 16;
    // The half-pixel inset centres the one-pixel outline on whole pixels, keeping it sharp: a chip
    // of 56 ending at 100 is framed from 44.5 to 99.5.
    const QRectF frame(right - chipWidth + 0.5, centreY - 9.5, chipWidth - 1, 19);
    QColor outline = color;
    outline.setAlphaF(0.3);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 9.5, 9.5);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(frame, Qt::AlignCenter, text);
    return chipWidth;
}

QString StoryTable::summary(const Cells &cells)
{
    const QString figures = cells.owner + QStringLiteral(" · ") + cells.sprint + QStringLiteral(" · ") + cells.points;
    return cells.unsent ? unsentText() + QStringLiteral(" · ") + figures : figures;
}

int StoryTable::pillWidth(const QString &status) const
{
    // Adds up the same parts that paintPill() lays out, so a change to one needs the other.
    const StatusPillStyle &pill = m_styles.statusPill;
    return 2 * pill.paddingX + pill.dot + pill.spacing
        + QFontMetrics(pill.font).horizontalAdvance(StoryStatus::labelFor(status));
}

QRect StoryTable::statusRect(int row) const
{
    const QRect line = rowRect(row);
    const int height = m_styles.statusPill.height;
    const int width = pillWidth(m_rows.at(row).meta.status);
    if (isCompact()) {
        // The second line starts below the title: with a title height of 18, the pill's top is 8 +
        // 18 + 4 = 30 below the row's.
        const int y = line.top() + 8 + QFontMetrics(m_style.rowTitle).height() + 4;
        return {line.right() - tablePaddingX - width + 1, y, width, height};
    }
    // QRect::right() is the last pixel inside, hence the + 1. In a line of 300, a pill of 60
    // starts at 299 - 14 - 60 + 1 = 226 and ends at 285, leaving 14 pixels free.
    return {line.right() - tablePaddingX - width + 1, line.center().y() - height / 2, width, height};
}

QRect StoryTable::titleRect(int row) const
{
    const QRect line = rowRect(row);
    const int leading = isCompact() ? tablePaddingX : wideLeading;
    const int height = QFontMetrics(m_style.rowTitle).height();
    const int top = isCompact() ? line.top() + 8 : line.center().y() - height / 2;
    const QStringList texts = this->texts(row);
    const int width = keyWidth + 10 + QFontMetrics(m_style.rowTitle).horizontalAdvance(texts.at(1));
    // The clickable part covers key, gap and title, but at most half the line: a title of 200
    // needs 274 and is cut to 250 in a line of 500. Painting takes the left, top and height from
    // here and works out its own room for the text.
    return {leading, top, std::min(width, line.width() / 2), height};
}

void StoryTable::paintPill(QPainter &painter, const QRect &rect, const QString &status) const
{
    const StatusPillStyle &pill = m_styles.statusPill;
    const QRectF frame = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(pill.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_styles.colors[statusColor(status)]);
    painter.drawEllipse(QRectF(rect.left() + pill.paddingX, rect.center().y() - pill.dot / 2.0 + 0.5, pill.dot, pill.dot));
    painter.setFont(pill.font);
    painter.setPen(pill.text);
    const int x = rect.left() + pill.paddingX + pill.dot + pill.spacing;
    painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     StoryStatus::labelFor(status));
}

void StoryTable::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int step = rowHeight() + 1;
    // Limits the work to the rows in the exposed area: with a step of 41, an area from 90 to 200
    // paints rows 2 to 4. Without rows, last is -1 and the loop doesn't run.
    const int first = std::max(event->rect().top() / step, 0);
    const int last = std::min(int(m_rows.size()) - 1, event->rect().bottom() / step);
    const QFontMetrics keyMetrics(m_style.key);
    const QFontMetrics titleMetrics(m_style.rowTitle);
    const QFontMetrics smallMetrics(m_style.small);
    for (int row = first; row <= last; ++row) {
        const StoryRow &story = m_rows.at(row);
        const QRect line = rowRect(row);
        // Fills the pixel that rowRect() leaves free above each row.
        painter.fillRect(QRect(0, line.top() - 1, width(), 1), m_style.line);
        const Cells cells = this->cells(story);
        // Placed first because the room for everything else is measured from the pill's left edge.
        const QRect status = statusRect(row);
        paintPill(painter, status, story.meta.status);
        const QRect title = titleRect(row);
        painter.setFont(m_style.key);
        painter.setPen(m_style.page.muted);
        painter.drawText(QRect(title.left(), title.top(), keyWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         keyMetrics.elidedText(story.meta.key, Qt::ElideRight, keyWidth));
        const int titleLeft = title.left() + keyWidth + 10;
        if (isCompact()) {
            painter.setFont(m_style.rowTitle);
            painter.setPen(m_style.page.ink);
            const int room = line.right() - tablePaddingX - titleLeft;
            painter.drawText(QRect(titleLeft, title.top(), room, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             titleMetrics.elidedText(story.title, Qt::ElideRight, room));
            painter.setFont(m_style.small);
            painter.setPen(m_style.page.muted);
            // The summary runs from the left padding to 8 pixels before the pill, so the two don't
            // meet.
            const int summaryRoom = status.left() - 8 - tablePaddingX;
            painter.drawText(QRect(tablePaddingX, status.top(), summaryRoom, status.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             smallMetrics.elidedText(summary(cells), Qt::ElideRight, summaryRoom));
            continue;
        }
        // From the trailing edge: status, points, sprint, owner, note, readiness.
        int right = status.left() - tableGap;
        // Each call moves right past the column it drew, so the order of the calls is the order of
        // the columns. With the pill at 800, right starts at 788; points take 752 to 788, and
        // sprint 676 to 740, leaving right at 664.
        const auto column = [&](const QString &text, int width, Qt::Alignment align, const QFont &font, const QColor &color) {
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QRect(right - width, line.top(), width, line.height()), align | Qt::AlignVCenter,
                             QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            right -= width + tableGap;
        };
        column(cells.points, pointsWidth, Qt::AlignRight, m_style.key, m_style.page.muted);
        column(cells.sprint, sprintWidth, Qt::AlignRight, m_style.small, m_style.page.muted);
        if (m_width >= 760)
            column(cells.owner, ownerWidth, Qt::AlignLeft, m_style.small, m_style.page.muted);
        // A short note takes just its own width, leaving the rest to the chips and title; a long
        // one is elided at 180.
        if (m_width >= 960 && !cells.note.isEmpty())
            column(cells.note, std::min(noteWidth, smallMetrics.horizontalAdvance(cells.note)), Qt::AlignLeft,
                   m_style.small, m_style.note);
        const auto chip = [&](const QString &text, const QColor &color) {
            right -= paintChip(painter, m_style.small, text, color, right, line.center().y()) + tableGap;
        };
        if (m_width >= 760 && cells.shaping)
            chip(tr("Shaping"), m_style.shaping);
        // A new story the server doesn't hold yet says so beside its title.
        if (cells.unsent)
            chip(unsentText(), m_style.page.muted);
        // Undoes the gap already subtracted after the last item and keeps 8 pixels instead: with
        // right at 664, the title may run to 668. On a crowded row the room stops at zero rather
        // than going negative.
        const int room = std::max(right - 8 + tableGap - titleLeft, 0);
        painter.setFont(m_style.rowTitle);
        painter.setPen(m_style.page.ink);
        painter.drawText(QRect(titleLeft, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(story.title, Qt::ElideRight, room));
    }
}

void StoryTable::chooseStatus(int row, const QPoint &at)
{
    const StoryRow &story = m_rows.at(row);
    // Without the right to move this story, the click is dropped and no menu appears.
    if (!BoardFigures::mayMove(m_model.project().member(m_model.meId()), story.meta.owner, m_account.me()))
        return;
    StatusMenu *menu = statusMenu();
    // One menu serves all rows, so it is given the clicked story each time before it opens.
    menu->setStory(story.id, story.meta);
    menu->setLive(true);
    // popup() returns at once; the choice arrives later through the connection made in
    // statusMenu().
    menu->menu()->popup(mapToGlobal(at));
}

void StoryTable::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The rule above a row counts towards that row here, but lies outside its rectangles, so a
    // click on it does nothing. A release at -5 also rounds to row 0 and is turned down by the
    // same tests.
    const int row = at.y() / (rowHeight() + 1);
    if (event->button() != Qt::LeftButton || row < 0 || row >= m_rows.size())
        return QWidget::mouseReleaseEvent(event);
    if (statusRect(row).contains(at))
        return chooseStatus(row, statusRect(row).bottomLeft());
    if (titleRect(row).contains(at))
        Q_EMIT openRequested(m_rows.at(row).id);
}
