/*
 * Draws one backlog card: an epic's header with its story table or a short message beneath, or a
 * dashed card for stories without an epic. setEpic() and setLoose() take the data and return early
 * when nothing has changed; otherwise place() lays out the table and fixes the card's height.
 * Heights and positions come from small helpers built on headerHeight(), which painting and mouse
 * handling share, so what is drawn and what can be clicked stay together. The card doesn't open,
 * close or edit anything itself: clicks go out as signals, and the owner answers with new data.
 */
#include "views/planning/backlog_card.h"

#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "views/planning/backlog_style.h"
#include "views/planning/story_table.h"
#include "views/stories/status_colors.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int backlogInsetX = 14;
constexpr int insetY = 12;
constexpr int backlogChevron = 20;
constexpr int addSize = 22;
constexpr int backlogSpacing = 12;
// An epic's card narrower than this puts its status and figures on a second line; at exactly 520
// it still uses one line.
constexpr int stackedBelow = 520;
constexpr int lineGap = 6;
} // namespace

// The vertical policy is fixed because place() decides the height. A change in the outbox needs
// only a repaint, as the unsent chip doesn't alter the header's height.
BacklogCard::BacklogCard(const BacklogStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                         QWidget *parent)
    : QWidget(parent), m_style(style), m_styles(styles), m_model(model),
      m_table(new StoryTable(style, styles, model, account, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    connect(&ProjectEdits::of(model).outbox(), &Outbox::pendingChanged, this, qOverload<>(&QWidget::update));
}

// The card for loose stories has no file of its own to send, so it is never unsent.
bool BacklogCard::isUnsent() const
{
    return m_epic && ProjectEdits::of(m_model).outbox().pendingFile(m_epic->id);
}

// One line takes the taller of title and chevron between the insets: with an 18-pixel title that
// is 2 * 12 + 20 = 44. Stacked, a 36-pixel title over a 22-pixel pill gives 24 + 36 + 6 + 22 = 88.
int BacklogCard::headerHeight() const
{
    const int line = std::max(QFontMetrics(m_style.epicTitle).height(), backlogChevron);
    if (!isStacked())
        return 2 * insetY + line;
    return 2 * insetY + stackedTitleHeight() + lineGap + std::max(m_styles.statusPill.height, QFontMetrics(m_style.small).height());
}

// Requires an epic, which is what lets stackedTitleHeight() read m_epic without checking it.
bool BacklogCard::isStacked() const
{
    return m_epic && m_width < stackedBelow;
}

int BacklogCard::titleLeft() const
{
    return backlogInsetX + backlogChevron + backlogSpacing;
}

// Uses m_width, not width(), because place() needs the header's height before the widget has been
// resized. For 500 pixels with the add button: 500 - 14 - 34 = 452, less the left edge of 46,
// leaves 406. A very narrow card gives 0, not a negative width.
int BacklogCard::titleRoom() const
{
    const int right = m_width - backlogInsetX - (m_canEdit ? addSize + backlogSpacing : 0);
    return std::max(right - titleLeft(), 0);
}

// Needs an epic. Measures the title wrapped beside the key and holds the result between one and
// two lines, so an empty title still takes a line and a long one can't push the figures further
// down. The width is kept at 1 or more so that the wrapping has a valid box.
int BacklogCard::stackedTitleHeight() const
{
    const QFontMetrics metrics(m_style.epicTitle);
    const int keyWidth = QFontMetrics(m_style.key).horizontalAdvance(m_epic->key) + 10;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(titleRoom() - keyWidth, 1), 2 * metrics.lineSpacing()),
                                              Qt::TextWordWrap, m_epic->title);
    return std::clamp(bounds.height(), metrics.height(), 2 * metrics.lineSpacing());
}

void BacklogCard::setEpic(const EpicRow &epic, const QList<StoryRow> &rows, bool open, bool filtering, bool canEdit,
                          int width)
{
    // A search or filter leaves most cards as they are: those do nothing.
    if (m_epic == epic && m_canEdit == canEdit && m_dimmed == (rows.isEmpty() && filtering) && shows(rows, open, width))
        return;
    // The state must be in place before place(), which reads it through headerHeight() and
    // message().
    m_epic = epic;
    m_canEdit = canEdit;
    m_dimmed = rows.isEmpty() && filtering;
    // True for any epic that has stories, but read only when no rows are shown. With 5 stories and
    // no rows the message speaks of the filter; with 0 stories it says there are none yet.
    m_noMatch = !epic.stories.isEmpty();
    place(rows, open, width);
}

// Dropping the epic also switches off stacking, the title's click area, the summary and the
// message, which all test m_epic. A card can thus change from one kind to the other.
void BacklogCard::setLoose(qsizetype looseCount, const QList<StoryRow> &rows, bool open, int width)
{
    if (!m_epic && m_looseCount == looseCount && shows(rows, open, width))
        return;
    m_epic.reset();
    m_looseCount = looseCount;
    m_canEdit = false;
    m_dimmed = false;
    place(rows, open, width);
}

// m_placed makes the first call go through even if the values happen to equal the initial ones.
// The rows are compared with those the table was last given, so no second copy is kept here.
bool BacklogCard::shows(const QList<StoryRow> &rows, bool open, int width) const
{
    return m_placed && m_open == open && m_width == width && m_table->rows() == rows;
}

// Order matters: m_open and m_width feed headerHeight() and message(), and the rows must be in the
// table before its height is read or message() looks at them.
void BacklogCard::place(const QList<StoryRow> &rows, bool open, int width)
{
    m_placed = true;
    m_open = open;
    m_width = width;
    m_table->setRows(rows, width);
    const bool table = open && !rows.isEmpty();
    m_table->setVisible(table);
    m_table->setGeometry(0, headerHeight(), width, m_table->height());
    int height = headerHeight();
    // The message strip is a 1-pixel rule plus 10 pixels above and below the text: a 16-pixel font
    // adds 37. A closed card, or a loose one without rows, is just its header.
    if (table)
        height += m_table->height();
    else if (!message().isEmpty())
        height += 1 + 2 * 10 + QFontMetrics(m_style.message).height();
    setFixedHeight(height);
    // Asked for explicitly, since new data may leave the size unchanged and then no resize would
    // cause a repaint.
    update();
}

// Used both for reserving the strip in place() and for painting it, so the two can't disagree.
// Empty for a closed card, a loose one or one with rows.
QString BacklogCard::message() const
{
    if (!m_open || !m_epic || !m_table->rows().isEmpty())
        return {};
    return m_noMatch ? tr("No stories match the filter.") : tr("No stories yet.");
}

// Counts over all the epic's stories, not just the rows a filter lets through: 3 of 8 done and 13
// of 40 points read "3/8 · 13/40 pt".
QString BacklogCard::summary() const
{
    if (!m_epic)
        return {};
    const QLocale locale;
    const qsizetype done = std::count_if(m_epic->stories.cbegin(), m_epic->stories.cend(),
                                         [](const StoryRow &story) { return story.meta.status == QLatin1String("done"); });
    return tr("%1/%2 · %3/%4 pt")
        .arg(locale.toString(done), locale.toString(m_epic->stories.size()), locale.toString(m_epic->donePoints),
             locale.toString(m_epic->points));
}

QRect BacklogCard::chevronRect() const
{
    return {backlogInsetX, (headerHeight() - backlogChevron) / 2, backlogChevron, backlogChevron};
}

// Without editing rights the rectangle is empty and contains no point, so the click test needs no
// check of its own.
QRect BacklogCard::addRect() const
{
    if (!m_canEdit)
        return {};
    return {width() - backlogInsetX - addSize, (headerHeight() - addSize) / 2, addSize, addSize};
}

// The clickable part of key and title, only as wide as the text and not the whole header. It is
// capped at the available room when stacked and at half the card otherwise.
QRect BacklogCard::titleRect() const
{
    if (!m_epic)
        return {};
    const int width = QFontMetrics(m_style.key).horizontalAdvance(m_epic->key) + 10
        + QFontMetrics(m_style.epicTitle).horizontalAdvance(m_epic->title);
    if (isStacked())
        return {titleLeft(), insetY, std::min(width, titleRoom()), stackedTitleHeight()};
    return {titleLeft(), insetY, std::min(width, this->width() / 2), headerHeight() - 2 * insetY};
}

// x is the pill's left edge if fromLeft, else its right edge. With padding 8, dot 6, spacing 5 and
// a 50-pixel label the pill is 77 wide, so x = 400 from the right starts at 323. The width is
// returned for the caller to move on by. The painter's font, pen and brush are left changed, so
// callers set their own afterwards.
int BacklogCard::paintPill(QPainter &painter, int x, int centreY, bool fromLeft) const
{
    const StatusPillStyle &pill = m_styles.statusPill;
    const QString label = StoryStatus::labelFor(m_epic->status);
    const int pillWidth = 2 * pill.paddingX + pill.dot + pill.spacing + QFontMetrics(pill.font).horizontalAdvance(label);
    const int left = fromLeft ? x : x - pillWidth;
    const QRectF frame(left + 0.5, centreY - pill.height / 2.0 + 0.5, pillWidth - 1, pill.height - 1);
    painter.setPen(QPen(pill.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_styles.colors[statusColor(m_epic->status)]);
    painter.drawEllipse(QRectF(frame.left() + pill.paddingX, centreY - pill.dot / 2.0, pill.dot, pill.dot));
    painter.setFont(pill.font);
    painter.setPen(pill.text);
    painter.drawText(frame.adjusted(pill.paddingX + pill.dot + pill.spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    return pillWidth;
}

void BacklogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed)
        painter.setOpacity(0.5);
    // The half pixel puts the 1-pixel outline on pixel centres and keeps it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_epic) {
        painter.setPen(QPen(m_style.line, 1));
        painter.setBrush(m_style.panel);
    } else {
        QPen dashed(m_style.lineStrong, 1);
        dashed.setDashPattern({4, 3});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(frame, 12, 12);

    const QIcon chevronIcon = Icon::symbol(m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                           m_style.page.muted, 10);
    // The icon takes the middle 10 pixels; the full 20-pixel square remains the click target.
    chevronIcon.paint(&painter, chevronRect().adjusted(5, 5, -5, -5));
    const int header = headerHeight();
    const int left = titleLeft();
    if (!m_epic) {
        painter.setFont(m_style.epicTitle);
        painter.setPen(m_style.page.ink);
        const QString title = tr("No epic");
        painter.drawText(QRect(left, 0, width(), header), Qt::AlignLeft | Qt::AlignVCenter, title);
        const int x = left + QFontMetrics(m_style.epicTitle).horizontalAdvance(title) + backlogSpacing;
        painter.setFont(m_style.message);
        painter.setPen(m_style.page.muted);
        const QString text = (m_looseCount == 1 ? tr("%1 story to file under an epic") : tr("%1 stories to file under an epic"))
                                 .arg(QLocale().toString(m_looseCount));
        painter.drawText(QRect(x, 0, width() - x - backlogInsetX, header), Qt::AlignLeft | Qt::AlignVCenter, text);
        // Everything below reads m_epic, so the loose card has to end here.
        return;
    }
    // From the trailing edge: add button, summary, percentage and bar, status.
    int right = width() - backlogInsetX;
    if (m_canEdit) {
        Icon::symbol(QStringLiteral("plus"), m_style.page.muted, 11).paint(&painter, addRect().adjusted(5, 5, -5, -5));
        right = addRect().left() - backlogSpacing;
    }
    const QLocale locale;
    if (isStacked()) {
        // Key and title on up to two lines, then the status and the figures.
        const int titleHeight = stackedTitleHeight();
        painter.setFont(m_style.key);
        painter.setPen(m_style.page.muted);
        const int keyWidth = QFontMetrics(m_style.key).horizontalAdvance(m_epic->key) + 10;
        const int ascent = QFontMetrics(m_style.epicTitle).ascent();
        // Drawing at a point places the baseline, so the title font's ascent puts the key level
        // with the title's first line despite the different fonts.
        painter.drawText(QPoint(left, insetY + ascent), m_epic->key);
        painter.setFont(m_style.epicTitle);
        painter.setPen(m_style.page.ink);
        painter.save();
        const QRect titleBox(left + keyWidth, insetY, std::max(right - left - keyWidth, 0), titleHeight);
        // Cuts off whatever a long title would draw past its two lines. The save and restore
        // around it keep the clip from the figures that follow.
        painter.setClipRect(titleBox);
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_epic->title);
        painter.restore();
        const int lineY = insetY + titleHeight + lineGap;
        // What remains above the bottom inset, the same height headerHeight() reserved: header 88
        // and lineY 54 give 88 - 12 - 54 = 22.
        const int lineHeight = header - insetY - lineY;
        int figuresLeft = left + paintPill(painter, left, lineY + lineHeight / 2, true) + 8;
        if (isUnsent()) {
            const QString unsent = StoryTable::unsentText();
            // paintChip() is given a right edge while this line runs from the left, so that edge
            // is worked out first. From 150 with a 40-pixel text it is 206, and the figures start
            // at 214.
            const int chipRight = figuresLeft + QFontMetrics(m_style.small).horizontalAdvance(unsent) + 16;
            figuresLeft = chipRight + 8;
            StoryTable::paintChip(painter, m_style.small, unsent, m_style.page.muted, chipRight, lineY + lineHeight / 2);
        }
        painter.setFont(m_style.small);
        painter.setPen(m_style.page.muted);
        const QRect figures(figuresLeft, lineY, std::max(right - figuresLeft, 0), lineHeight);
        painter.drawText(figures, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(m_style.small)
                             .elidedText(locale.toString(m_epic->pct) + QStringLiteral("% \u00b7 ") + summary(),
                                         Qt::ElideRight, figures.width()));
    } else {
        painter.setFont(m_style.small);
        painter.setPen(m_style.page.muted);
        // Narrower cards drop the summary first, then percentage and bar, to leave room for the
        // title. At 800 pixels with the add button, right starts at 752; the summary moves it to
        // 630, the percentage to 584 and the bar to 452, where the pill ends.
        if (m_width >= 760) {
            painter.drawText(QRect(right - 110, 0, 110, header), Qt::AlignRight | Qt::AlignVCenter, summary());
            right -= 110 + backlogSpacing;
        }
        if (m_width >= 600) {
            painter.drawText(QRect(right - 34, 0, 34, header), Qt::AlignRight | Qt::AlignVCenter,
                             locale.toString(m_epic->pct) + QLatin1Char('%'));
            right -= 34 + backlogSpacing;
            const QRectF track(right - 120, header / 2.0 - 3, 120, 6);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_styles.progress.track);
            painter.drawRoundedRect(track, 3, 3);
            painter.setBrush(m_styles.progress.fill);
            // Clamped so that an odd percentage can't draw outside the track: 45 fills 54 of the
            // 120 pixels, and 130 fills it exactly. The text beside it shows the number as it is.
            painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * std::clamp<qint64>(m_epic->pct, 0, 100) / 100.0, 6)), 3, 3);
            right -= 120 + backlogSpacing;
        }
        right -= paintPill(painter, right, header / 2, false) + backlogSpacing;
        // A new epic the server doesn't hold yet says so, as its stories do.
        if (isUnsent())
            right -= StoryTable::paintChip(painter, m_style.small, StoryTable::unsentText(), m_style.page.muted, right, header / 2)
                + backlogSpacing;
        painter.setFont(m_style.key);
        painter.setPen(m_style.page.muted);
        painter.drawText(QRect(left, 0, width(), header), Qt::AlignLeft | Qt::AlignVCenter, m_epic->key);
        const int textLeft = left + QFontMetrics(m_style.key).horizontalAdvance(m_epic->key) + 10;
        painter.setFont(m_style.epicTitle);
        painter.setPen(m_style.page.ink);
        // The title gets what the items on the right have left over, and is elided to fit; 0 if
        // they already reach the key.
        const int room = std::max(right - textLeft, 0);
        painter.drawText(QRect(textLeft, 0, room, header), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(m_style.epicTitle).elidedText(m_epic->title, Qt::ElideRight, room));
    }

    const QString text = message();
    if (!text.isEmpty()) {
        // Painted directly under the header, in the strip place() added to the height for this
        // message.
        painter.fillRect(QRect(0, header, width(), 1), m_style.line);
        painter.setFont(m_style.message);
        painter.setPen(m_style.page.muted);
        painter.drawText(QRect(backlogInsetX, header + 1, width() - 2 * backlogInsetX, height() - header - 1), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void BacklogCard::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The loose card answers only to its chevron. Opening passes the epic's id, while adding a
    // story passes its key, so the two signals' arguments aren't interchangeable.
    if (chevronRect().contains(at))
        Q_EMIT toggleRequested();
    else if (m_epic && titleRect().contains(at))
        Q_EMIT openRequested(m_epic->id);
    else if (m_epic && addRect().contains(at))
        Q_EMIT addRequested(m_epic->key);
}
