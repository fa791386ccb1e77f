/*
 * Shows the sprint velocity as a chart with a row of figures below it, or a note while there is
 * nothing to chart. set() passes the data on and decides which parts are visible, and the readers
 * report what the widgets hold instead of keeping a second copy. The heading adapts separately, on
 * each resize, from the card's own width, whereas the number of figure columns follows the flag
 * given to set().
 */
#include "views/planning/velocity_card.h"

#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/layouts/field_grid.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_style.h"
#include "views/planning/velocity_chart.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

StatTile::StatTile(const ScheduleStyle &style, QWidget *parent)
    : QWidget(parent), m_label(styledLabel({}, style.statLabel, style.page.muted)), m_value(styledLabel({}, style.statValue, style.page.ink)),
      m_hint(styledLabel({}, style.smaller, style.page.muted))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
    layout->addWidget(m_hint);
    m_hint->setWordWrap(true);
}

void StatTile::set(const SprintFigures::Stat &stat)
{
    m_label->setText(stat.label);
    m_value->setText(stat.value);
    m_hint->setText(stat.hint);
}

SprintFigures::Stat StatTile::stat() const
{
    // Read back from the labels, so this is what the tile shows, and three empty texts before the
    // first set().
    return {m_label->text(), m_value->text(), m_hint->text()};
}

// The heading is a plain QBoxLayout so that its direction can be switched later without moving the
// labels to another layout.
VelocityCard::VelocityCard(const ScheduleStyle &style, QWidget *parent)
    : QWidget(parent), m_style(style), m_heading(new QBoxLayout(QBoxLayout::LeftToRight)),
      m_title(styledLabel(tr("Velocity"), style.cardTitle, style.page.ink)),
      m_subtitle(new ElidingLabel(tr("Points delivered per sprint, against what was committed"))),
      m_chart(new VelocityChart(style)),
      m_empty(styledLabel(tr("Nothing to chart yet. When a sprint is completed, what it committed to and delivered is "
                         "kept here."),
                      style.body, style.page.muted)),
      m_rule(PlanningStyle::rule(style.line)), m_figures(new QWidget), m_grid(new FieldGrid({1, 1, 1, 1}, 24, 12, m_figures))
{
    auto *layout = new QVBoxLayout(this);
    // The 16 pixels on the left and right are the 32 that resizeEvent() subtracts; change them
    // together.
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    m_heading->setSpacing(16);
    // The two labels differ in font, so they are lined up by baseline while they share a line.
    m_heading->addWidget(m_title, 0, Qt::AlignBaseline);
    m_heading->addWidget(m_subtitle, 0, Qt::AlignBaseline);
    m_heading->addStretch(1);
    // On one line it may be cut, so its length never holds the card wider than it is
    // given; resizeEvent() wraps it under the title when it doesn't fit.
    dressLabel(m_subtitle, style.small, style.page.muted);
    m_subtitle->setWordWrap(false);
    layout->addLayout(m_heading);
    layout->addWidget(m_chart);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 18, 0, 18);
    layout->addWidget(m_empty);
    layout->addWidget(m_rule);
    m_grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile(style);
        m_grid->addWidget(tile);
        m_tiles.append(tile);
    }
    layout->addWidget(m_figures);
}

void VelocityCard::set(const QList<SprintFigures::ChartItem> &items, const Velocity &velocity, bool wide)
{
    m_chart->set(items, velocity.perSprint);
    m_chart->setVisible(!items.isEmpty());
    m_empty->setVisible(items.isEmpty());
    // The figures depend on the recent sprints and the chart on its items, so either can show
    // without the other.
    const bool figures = !velocity.recent.isEmpty();
    m_rule->setVisible(figures);
    m_figures->setVisible(figures);
    const QList<SprintFigures::Stat> stats = SprintFigures::stats(velocity);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->set(stats.value(i));
    const int columns = wide ? 4 : 2;
    // The grid is given new weights when the column count changes, not at every refresh.
    if (columns != m_columns) {
        m_columns = columns;
        m_grid->setWeights(wide ? QList<qreal>{1, 1, 1, 1} : QList<qreal>{1, 1});
    }
}

bool VelocityCard::isEmptyShown() const
{
    return !m_empty->isHidden();
}

QList<SprintFigures::Stat> VelocityCard::stats() const
{
    QList<SprintFigures::Stat> stats;
    // The tiles keep texts even while hidden, so visibility is what decides whether there are
    // figures to report.
    if (m_figures->isHidden())
        return stats;
    for (const StatTile *tile : m_tiles)
        stats.append(tile->stat());
    return stats;
}

void VelocityCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The heading on one line while it fits, else the subtitle under the title.
    const int inner = width() - 32;
    // Measures the full text in its font rather than asking the subtitle for its size, which could
    // vary with wrapping; the decision thus depends on the width alone. A title of 70 and a
    // subtitle of 300 need 386, so they share a line from a card width of 418.
    const int oneLine = m_title->sizeHint().width() + 16 + QFontMetrics(m_style.small).horizontalAdvance(m_subtitle->text());
    const bool fits = oneLine <= inner;
    m_heading->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // 16 is the gap between title and subtitle side by side, counted in the sum above; 2 is the
    // gap when they are stacked.
    m_heading->setSpacing(fits ? 16 : 2);
    m_subtitle->setWordWrap(!fits);
}

void VelocityCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PlanningStyle::paintCard(painter, rect(), m_style.panel, m_style.line, m_style.radius);
}
