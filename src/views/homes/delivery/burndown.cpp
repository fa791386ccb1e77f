/*
 * Works out the running sprint's burndown and paints it by hand, with a card for the day under the
 * pointer. The panel's build() gathers the figures and yields no widget when there is no running
 * sprint or nothing to plot. Painting and mouse handling both go through plot(), so a pixel and a
 * day convert the same way in each. The hovered day is the chart's only changing state: mouse
 * events set or clear it and request a repaint, and cardRows() turns it into the rows used by both
 * the text and the painted card.
 */
#include "views/homes/delivery/burndown.h"

#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/homes/delivery/plot.h"
#include "views/homes/delivery/trends.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/theme/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Homes::Delivery {

using Color::Token;

namespace {

// Steps by 10 from zero and stops at the last multiple within `top`: 30 gives 0, 10, 20, 30, and
// so does 34.
QList<qint64> ticksUpTo(qint64 top)
{
    QList<qint64> ticks;
    for (qint64 value = 0; value <= top; value += 10)
        ticks.append(value);
    return ticks;
}

// Rounds to the nearest whole number, halves away from zero, where a bare cast would cut 12.9 down
// to 12.
qint64 rounded(double value)
{
    return qint64(std::round(value));
}

} // namespace

BurndownChart::BurndownChart(Theme &theme, const Burndown &chart, const QStringList &days, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_chart(chart)
    , m_days(days)
{
    setFixedHeight(188);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    // Days count from zero, hence the extra 1: in a ten-day sprint with today at 3, 10 - 1 - 3
    // leaves 6 days.
    setAccessibleName(tr("Burndown: %1 of %2 points remain with %3 days left; ideal is %4.")
                          .arg(QString::number(chart.left()), QString::number(chart.total),
                               QString::number(chart.days - 1 - chart.today), QString::number(rounded(chart.ideal(chart.today)))));
    // Colours are looked up while painting, so a repaint is all a theme change needs.
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Built anew on each call from the current size, so a resize leaves no stale geometry behind.
Plot BurndownChart::plot() const
{
    return Plot(QRectF(rect()), Plot::Scale::days, m_chart.days, double(m_chart.yTop), ticksUpTo(m_chart.yTop));
}

QString BurndownChart::dayLabel(qint64 day) const
{
    // value() returns an empty string for a day outside the list, where indexing would be invalid.
    return m_days.value(day);
}

QString BurndownChart::todayLabel() const
{
    return tr("%1 left").arg(m_chart.left());
}

// Empty without a hovered day. Otherwise the heading comes first, then the remaining points or a
// note that the day is still ahead, then the ideal. paintCard() depends on the heading being row
// 0.
QList<BurndownChart::CardRow> BurndownChart::cardRows() const
{
    if (!m_hover)
        return {};
    const qint64 day = *m_hover;
    QList<CardRow> rows;
    rows.append({day == m_chart.today ? tr("Today \u00b7 ") + dayLabel(day) : dayLabel(day), {}, std::nullopt});
    if (day <= m_chart.today) {
        // A day up to today can lack a figure. The row is kept with an empty value, and card()
        // then gives the label alone.
        const std::optional<qint64> left = m_chart.remainingOn(day);
        rows.append({tr("Remaining"), left ? QString::number(*left) : QString(), Token::brandText});
    } else {
        rows.append({tr("Not reached yet"), {}, std::nullopt});
    }
    // Rounded for reading only; the line and its dot use the exact value, so 12.5 reads as 13 but
    // is drawn at 12.5.
    rows.append({tr("Ideal"), QString::number(rounded(m_chart.ideal(day))), Token::muted});
    return rows;
}

QStringList BurndownChart::card() const
{
    QStringList lines;
    for (const CardRow &row : cardRows())
        lines.append(row.value.isEmpty() ? row.label : row.label + u' ' + row.value);
    return lines;
}

void BurndownChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const Plot area = plot();
    const QRectF box = area.area();
    area.paintYAxis(painter, colors);

    const double todayX = area.x(double(m_chart.today));
    QPen todayRule(colors[Token::lineStrong], 1, Qt::CustomDashLine);
    // Dash lengths are multiples of the pen width: at width 1 this is 2 on and 3 off.
    todayRule.setDashPattern({2, 3});
    painter.setPen(todayRule);
    painter.drawLine(QPointF(todayX, box.top()), QPointF(todayX, box.bottom()));

    QPen ideal(Color::faded(colors[Token::muted], 0.7), 2, Qt::CustomDashLine, Qt::FlatCap);
    // At a pen width of 2 this gives dashes of 4 and gaps of 4. The flat cap matters, since other
    // caps would lengthen each dash into its gap.
    ideal.setDashPattern({2, 2});
    painter.setPen(ideal);
    // Joining just the two ends assumes ideal() is linear in the day. If it were not, the hover
    // dot, placed by ideal() for its own day, would leave the line.
    painter.drawLine(QPointF(area.x(0), area.y(m_chart.ideal(0))),
                     QPointF(area.x(double(m_chart.days - 1)), area.y(m_chart.ideal(m_chart.days - 1))));

    QPolygonF remaining;
    for (const auto &[day, points] : m_chart.remaining)
        remaining.append(QPointF(area.x(double(day)), area.y(double(points))));
    painter.setPen(QPen(colors[Token::brandText], 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(remaining);
    // Painted after the line so that the dot covers its stroke.
    const QPointF now(todayX, area.y(double(m_chart.left())));
    ChartDot::paint(painter, now, colors[Token::brandText], colors, 9);

    if (m_hover) {
        const double hoverX = area.x(double(*m_hover));
        painter.setPen(QPen(colors[Token::muted], 1));
        painter.drawLine(QPointF(hoverX, box.top()), QPointF(hoverX, box.bottom()));
        ChartDot::paint(painter, QPointF(hoverX, area.y(m_chart.ideal(*m_hover))), colors[Token::muted], colors, 8);
        const std::optional<qint64> left = m_chart.remainingOn(*m_hover);
        // Both tests are needed: a day after today gets no dot on this line, and a day up to today
        // may have no figure.
        if (*m_hover <= m_chart.today && left)
            ChartDot::paint(painter, QPointF(hoverX, area.y(double(*left))), colors[Token::brandText], colors, 8);
    }

    // Day labels: the first hangs from its leading corner, the last from its trailing one.
    painter.setFont(Plot::labelFont());
    const QFontMetricsF metrics(Plot::labelFont());
    for (const qint64 day : m_chart.xMarks) {
        const QString text = day == m_chart.today ? tr("Today") : dayLabel(day);
        const double textWidth = metrics.horizontalAdvance(text);
        const double x = area.x(double(day));
        // Day 0 is tested first, so in a one-day sprint, where it is also the last, the label
        // starts at the point.
        const double left = day == 0 ? x : day == m_chart.days - 1 ? x - textWidth : x - textWidth / 2;
        painter.setPen(colors[day == m_chart.today ? Token::ink : Token::muted]);
        painter.drawText(QPointF(left, area.xLabelBaseline()), text);
    }

    const QFont bold = m_theme.area<HomeStyles>().captionStrong;
    painter.setFont(bold);
    painter.setPen(colors[Token::ink]);
    const QString label = todayLabel();
    const double labelWidth = QFontMetricsF(bold).horizontalAdvance(label);
    // Right of the point while there is room for it, else left of it.
    const bool onTheRight = width() > todayX + 60;
    // In a chart 400 wide with today at 350, 400 is not above 410, so the label ends 9 left of the
    // point instead of starting 9 right of it.
    const double anchorX = todayX + (onTheRight ? 9 : -9);
    // drawText() places the baseline, so the descent is taken off as well to leave the text's
    // bottom 2 above the point.
    const double baseline = now.y() - 2 - QFontMetricsF(bold).descent();
    painter.drawText(QPointF(onTheRight ? anchorX : anchorX - labelWidth, baseline), label);

    // Painted last so that the card lies over the lines, dots and labels.
    if (m_hover)
        paintCard(painter, area);
}

// Needs a hovered day, as m_hover is read without a test here. Measures all rows first, since the
// card's size must be known before its background is drawn.
void BurndownChart::paintCard(QPainter &painter, const Plot &area) const
{
    const Tokens &colors = m_theme.styles().colors;
    const QList<CardRow> rows = cardRows();
    const QFont plain = m_theme.area<HomeStyles>().meta;
    const QFont medium = m_theme.area<HomeStyles>().metaStrong;
    const QFontMetricsF plainMetrics(plain);
    const QFontMetricsF mediumMetrics(medium);
    const double lineHeight = plainMetrics.height();
    double contentWidth = 0;
    for (const CardRow &row : rows) {
        // A swatch takes 12 and a gap of 6, the same 18 by which the label is moved when drawn. At
        // least 8 more separates the label from its value.
        double rowWidth = row.swatch ? 12 + 6 : 0;
        rowWidth += (row.swatch ? plainMetrics : mediumMetrics).horizontalAdvance(row.label);
        if (row.swatch)
            rowWidth += 8 + mediumMetrics.horizontalAdvance(row.value);
        contentWidth = std::max(contentWidth, rowWidth);
    }
    const double cardWidth = std::max(132.0, contentWidth + 20);
    // 8 above and below, plus 4 between rows: three rows with a line height of 15 give 16 + 45 + 8
    // = 69.
    const double cardHeight = 16 + lineHeight * double(rows.size()) + 4 * double(rows.size() - 1);
    // Starts 10 right of the hover line but no further than 150 from the right edge. At a width of
    // 600, hovering at 500 gives the smaller of 510 and 450, so the card slides back over the
    // line.
    const double x = std::min(std::max(area.x(double(*m_hover)) + 10, 0.0), double(width()) - 150);
    const QRectF card(x, 4, cardWidth, cardHeight);

    painter.save();
    painter.setPen(Qt::NoPen);
    // Stacks three faint rectangles, the largest first and all moved 4 down. They overlap most
    // near the card, so the shadow fades outwards.
    for (int spread = 3; spread >= 1; --spread) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(card.adjusted(-spread, -spread + 4, spread, spread + 4), 8 + spread, 8 + spread);
    }
    painter.setBrush(colors[Token::panel]);
    painter.setPen(QPen(colors[Token::lineStrong], 1));
    // The half-pixel inset keeps the whole 1-wide border inside the card's rectangle.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    double top = card.top() + 8;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CardRow &row = rows[i];
        const double baseline = top + plainMetrics.ascent();
        double left = card.left() + 10;
        // Told by position, because the "Not reached yet" row has no swatch either and must not
        // look like a heading.
        if (i == 0) {
            painter.setFont(medium);
            painter.setPen(colors[Token::ink]);
            painter.drawText(QPointF(left, baseline), row.label);
        } else if (!row.swatch) {
            painter.setFont(plain);
            painter.setPen(colors[Token::muted]);
            painter.drawText(QPointF(left, baseline), row.label);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[*row.swatch]);
            painter.drawRoundedRect(QRectF(left, top + lineHeight / 2 - 1, 12, 2), 1, 1);
            left += 18;
            painter.setFont(plain);
            painter.setPen(colors[Token::text2]);
            painter.drawText(QPointF(left, baseline), row.label);
            painter.setFont(medium);
            painter.setPen(colors[Token::ink]);
            // Set back from the right edge by its own width and the padding of 10, so values of
            // different lengths line up on the right.
            painter.drawText(QPointF(card.right() - 10 - mediumMetrics.horizontalAdvance(row.value), baseline), row.value);
        }
        top += lineHeight + 4;
    }
    painter.restore();
}

void BurndownChart::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer's position is turned into a day of the sprint, so the card describes a day
    // rather than a point between two.
    const qint64 day = burndownDay(plot().valueAt(event->position().x()), m_chart.days);
    // An empty m_hover differs from any day, so the first move sets it; later moves within the
    // same day cause no repaint.
    if (m_hover != day) {
        m_hover = day;
        update();
    }
}

void BurndownChart::leaveEvent(QEvent *)
{
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

BurndownPanel::BurndownPanel(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    refresh();
}

BurndownChart *BurndownPanel::chart() const
{
    // Null while the panel has no content, as when no sprint is running.
    return content() ? content()->findChild<BurndownChart *>() : nullptr;
}

QWidget *BurndownPanel::build()
{
    const ProjectModel &model = m_context.model;
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    if (!sprint)
        return nullptr;
    // Read once and passed to both calculations, so they cannot fall on different days around
    // midnight.
    const QString today = Days::iso(m_context.now());
    const SprintStats stats = sprintStats(model, today);
    // The length of the sprint is the number of its listed days, so the chart's day indexes match
    // the labels it is given from the same list.
    const std::optional<Burndown> figures = burndown(sprint->days.size(), stats.total, stats.done,
                                                     sprintToday(model, today), deliveryDoneBefore(model.facts()));
    if (!figures)
        return nullptr;
    Theme &theme = m_context.theme;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *legend = new QHBoxLayout;
    legend->setSpacing(16);
    using Swatch = LegendEntry::Swatch;
    // The legend repeats the colours that paintEvent() uses for the two lines; changing one there
    // means changing it here.
    legend->addWidget(new LegendEntry(theme, Swatch::capsule, Token::brandText, tr("Remaining")));
    legend->addWidget(new LegendEntry(theme, Swatch::dash, Token::muted, tr("Ideal")));
    legend->addStretch(1);
    column->addLayout(legend);
    column->addWidget(new BurndownChart(theme, *figures, sprint->days));
    return content;
}

} // namespace Homes::Delivery
