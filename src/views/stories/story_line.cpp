/*
 * A story row shows its status either as a pill or as a dot, and its own width decides which:
 * resizeEvent() passes the choice to setCompact(). New data arrives through setStory(), which
 * updates the existing widgets instead of building new ones. Hover, palette, mode and status
 * changes all end in dress(), which colours the labels and redraws the dot from m_story. Both
 * styles are held by reference and must outlive the row.
 */
#include "views/stories/story_line.h"

#include "core/planning/story_status.h"
#include "views/stories/status_colors.h"
#include "views/stories/status_pill.h"
#include "views/stories/story_styles.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QResizeEvent>

namespace {

QString pointsText(const StoryRow &story)
{
    return QStringLiteral("%1pt").arg(story.meta.points);
}

} // namespace

StoryLine::StoryLine(const StoryLineStyle &style, const StatusPillStyle &pill, const StoryRow &story,
                     QWidget *parent)
    : LayoutButton(parent)
    , m_style(style)
    , m_pillStyle(pill)
    , m_story(story)
    , m_key(plainLabel(story.meta.key))
    , m_dot(new QLabel)
    , m_title(new ElidingLabel(story.title))
    , m_pill(new StatusPill(pill, story.meta.status))
    , m_points(plainLabel(pointsText(story)))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(story.meta.key + u' ' + story.title);
    // Ignored keeps a long title from widening the row; the title lives on the stretch it gets in
    // the layout and elides the rest.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(0);
    m_points->setFixedWidth(m_style.pointsWidth);
    m_points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dot->setFixedSize(m_style.dot, m_style.dot);
    m_dot->setToolTip(plainToolTip(StoryStatus::labelFor(story.meta.status)));

    // The child widgets were created without a parent; adding them to this layout makes the row
    // their parent and owner.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, m_style.paddingY, 0, m_style.paddingY);
    layout->setSpacing(m_style.spacing);
    layout->addWidget(m_key);
    layout->addWidget(m_dot);
    layout->addWidget(m_title, 1);
    layout->addSpacing(m_style.minGap);
    layout->addWidget(m_pill);
    layout->addWidget(m_points);

    connect(this, &LayoutButton::hoverChanged, this, &StoryLine::dress);
    // The id is read at the time of the click, so it follows a later setStory().
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT openRequested(m_story.id); });
    // Starting from the opposite mode gets setCompact() past its early return, so it sets the
    // visibility and key width and dresses the row for the first time.
    m_compact = true;
    setCompact(false);
}

void StoryLine::setStory(const StoryRow &story)
{
    if (story == m_story)
        return;
    // Must be compared before m_story is overwritten; dress() in turn must run after, because the
    // dot takes its colour from m_story.
    const bool restatus = story.meta.status != m_story.meta.status;
    m_story = story;
    m_key->setText(story.meta.key);
    m_title->setText(story.title);
    m_points->setText(pointsText(story));
    setAccessibleName(story.meta.key + u' ' + story.title);
    if (!restatus)
        return;
    m_pill->setStatus(story.meta.status);
    m_dot->setToolTip(plainToolTip(StoryStatus::labelFor(story.meta.status)));
    dress();
}

void StoryLine::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_dot->setVisible(compact);
    m_pill->setVisible(!compact);
    m_key->setMinimumWidth(compact ? m_style.compactKeyWidth : m_style.keyWidth);
    dress();
}

QSize StoryLine::minimumSizeHint() const
{
    QSize size = LayoutButton::minimumSizeHint();
    // A layout skips hidden widgets, so the wide mode counts the pill and not the dot. With a pill
    // 80 wide and the default style the correction is 7 - 80 - 64 + 44 = -93, which makes the
    // answer the same in both modes.
    if (!m_compact) {
        // The dot stands where the pill did, and the key's column narrows.
        size.rwidth() += m_style.dot - QWidgetItem(m_pill).minimumSize().width() - m_style.keyWidth + m_style.compactKeyWidth;
    }
    return size;
}

void StoryLine::resizeEvent(QResizeEvent *event)
{
    // With the default limit of 360, a width of 359 shows the dot and 360 the pill.
    setCompact(event->size().width() < m_style.compactBelow);
    LayoutButton::resizeEvent(event);
}

void StoryLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_key->palette().color(QPalette::WindowText) != m_style.key)
        dress();
    LayoutButton::changeEvent(event);
}

void StoryLine::dress()
{
    dressLabel(m_key, m_style.keyFont, m_style.key);
    dressLabel(m_title, m_style.titleFont, isHovered() ? m_style.titleHover : m_style.title);
    dressLabel(m_points, m_style.pointsFont, m_style.points);
    // Twice the pixels at a ratio of 2 keep the dot crisp on dense screens: 14 by 14 pixels for a
    // dot of 7, still drawn in coordinates from 0 to 7.
    QPixmap dot(m_style.dot * 2, m_style.dot * 2);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_pillStyle.colors[statusColor(m_story.meta.status)]);
    painter.drawEllipse(QRectF(0, 0, m_style.dot, m_style.dot));
    // The pixmap is shared with the label next, so painting on it has to be finished first.
    painter.end();
    m_dot->setPixmap(dot);
}
