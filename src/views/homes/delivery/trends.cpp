/*
 * Builds the velocity panel and paints its legend and chart. TrendsPanel::build() takes the
 * figures from the model and gives the average to both the legend and the chart, so the two agree
 * on whether there is a dashed rule. The chart keeps its own copies and a value scale set at
 * construction, but works out positions afresh from its current size through plot(). Mouse events
 * just store the index of the bar under the pointer and ask for a repaint; the tooltip and the lit
 * label are derived from that index. The static paint helpers restore the painter they are given.
 */
#include "views/homes/delivery/trends.h"

#include "views/controls/link_button.h"
#include "views/homes/delivery/plot.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/layouts/flex_flow.h"
#include "views/theme/theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Homes::Delivery {

using Color::Token;

namespace {

constexpr double barRadius = 3;

// Borrows VelocityChart::tr because a free function has no translation context of its own. A
// running sprint with 5 of 12 points done reads "5 of 12 points so far".
QString tooltipTail(const VelocityItem &item)
{
    const QString figures = VelocityChart::tr("%1 of %2 points").arg(item.completed).arg(item.committed);
    return item.active ? figures + VelocityChart::tr(" so far") : figures;
}

} // namespace

void DashSwatch::paint(QPainter &painter, const QPointF &start, const QColor &color)
{
    painter.save();
    // The flat cap keeps the dashes at their set length. A square cap would add half the pen width
    // at both ends, turning 3 on and 3 off into 5 on and 1 off.
    QPen pen(color, 2, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({1.5, 1.5}); // in pen widths: 3 on, 3 off
    painter.setPen(pen);
    painter.drawLine(start, start + QPointF(16, 0));
    painter.restore();
}

void ChartDot::paint(QPainter &painter, const QPointF &centre, const QColor &color, const Tokens &colors, qreal size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    // The pen straddles the ellipse's edge, 1 inside and 1 outside: at size 8 the colour shows 6
    // across and the ring reaches 10.
    painter.setPen(QPen(colors[Token::panel], 2));
    painter.drawEllipse(centre, size / 2, size / 2);
    painter.restore();
}

// Leaves clipping to the caller: the stripes start and end outside the rectangle and would show
// beyond it without a clip. Coordinates are relative to the rectangle, so the pattern moves with
// it.
void SprintHatch::paint(QPainter &painter, const QRectF &rect, const Tokens &colors)
{
    painter.save();
    painter.translate(rect.topLeft());
    const double w = rect.width();
    const double h = rect.height();
    painter.fillRect(QRectF(0, 0, w, h), colors[Token::panel]);
    QPainterPath stripes;
    // The lines rise at 45 degrees, so a horizontal step of 6 times the root of 2, about 8.49,
    // puts them 6 apart measured across the stripes; the pen of 3 then makes stripe and gap equal.
    // Starting at -h, where the first line ends in the top left corner, leaves no part of the left
    // side bare.
    for (double x = -h; x < w + h; x += 6 * std::sqrt(2.0)) {
        stripes.moveTo(x, h);
        stripes.lineTo(x + h, 0);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Color::faded(colors[Token::brandText], 0.55), 3));
    painter.drawPath(stripes);
    painter.restore();
}

LegendEntry::LegendEntry(Theme &theme, Swatch swatch, Token token, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_swatch(swatch)
    , m_token(token)
    , m_text(text)
{
    // sizeHint() measures with the widget's font and paintEvent() draws with it, so both follow
    // from this one call.
    setFont(theme.area<HomeStyles>().meta);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double LegendEntry::swatchWidth() const
{
    switch (m_swatch) {
    case Swatch::filled:
    case Swatch::outlined:
        return 10;
    case Swatch::dash:
    case Swatch::capsule:
        return 16;
    }
    return 10;
}

// Rounds up, as the fixed size policy would otherwise cut into the text. A dash entry whose text
// measures 70.3 needs 16 + 6 + 70.3 = 92.3 and so asks for 93.
QSize LegendEntry::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(swatchWidth() + 6 + metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

void LegendEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const QColor color = colors[m_token];
    const double mid = height() / 2.0;
    switch (m_swatch) {
    case Swatch::filled:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0, mid - 5, 10, 10), 2, 2);
        break;
    case Swatch::outlined:
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inset makes room for the 1 wide pen: the stroke's outer edge spans 0 to
        // 10, the same box as the filled swatch.
        painter.drawRoundedRect(QRectF(0.5, mid - 4.5, 9, 9), 2, 2);
        break;
    case Swatch::dash:
        DashSwatch::paint(painter, QPointF(0, mid), color);
        break;
    case Swatch::capsule:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0, mid - 1, 16, 2), 1, 1);
        break;
    }
    painter.setPen(colors[Token::text2]);
    painter.drawText(QRectF(swatchWidth() + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

VelocityChart::VelocityChart(Theme &theme, const QList<VelocityItem> &items, std::optional<double> average,
                             QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_items(items)
    , m_average(average)
    , m_scale(velocityScale(items, average))
{
    setFixedHeight(176);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events arrive only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
    QStringList bars;
    for (const VelocityItem &item : items)
        bars.append(tr("%1 %2 of %3 points").arg(item.label).arg(item.completed).arg(item.committed));
    // The chart is painted, so this text is what a screen reader gets, for example "Velocity: S1 8
    // of 10 points, S2 5 of 12 points; average 8."
    QString name = tr("Velocity: ") + bars.join(QStringLiteral(", "));
    if (average)
        name += QStringLiteral("; ") + tr("average %1").arg(deliveryNumber(*average));
    setAccessibleName(name + QStringLiteral("."));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Built on each call from the current rectangle, so painting, hit testing and bar geometry agree
// after a resize with nothing cached.
Plot VelocityChart::plot() const
{
    return Plot(QRectF(rect()), Plot::Scale::bands, m_items.size(), double(m_scale.yMax), m_scale.ticks);
}

double VelocityChart::barWidth() const
{
    return velocityBarWidth(width(), m_items.size());
}

QString VelocityChart::tooltip() const
{
    if (!m_hover || *m_hover >= m_items.size())
        return {};
    const VelocityItem &item = m_items[*m_hover];
    return item.label + QStringLiteral(" \u00b7 ") + tooltipTail(item);
}

// y grows downwards, so the value's position is the top and zero's is the bottom. No points give a
// height of 0, which paintEvent() leaves undrawn.
QRectF VelocityChart::barRect(qsizetype index, qint64 points) const
{
    const Plot area = plot();
    const double top = area.y(double(points));
    const double bottom = area.y(0);
    const double width = barWidth();
    return {area.x(double(index)) - width / 2, top, width, bottom - top};
}

void VelocityChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const Plot area = plot();
    area.paintYAxis(painter, colors);

    // The outlines come first so that the completed bars are painted over them: with 8 of 10
    // points done, the outline stays open above 8.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF outline = barRect(i, m_items[i].committed);
        if (outline.height() > 0.5) {
            painter.setPen(QPen(colors[Token::lineStrong], 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(outline, barRadius, barRadius);
        }
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF bar = barRect(i, m_items[i].completed);
        if (bar.height() <= 0)
            continue;
        if (!m_items[i].active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[Token::brandText]);
            painter.drawRoundedRect(bar, barRadius, barRadius);
        } else if (bar.height() > 0.5) {
            QPainterPath clip;
            clip.addRoundedRect(bar, barRadius, barRadius);
            painter.save();
            // SprintHatch draws past its rectangle, so the rounded bar has to be the clip while it
            // paints; restore() then lifts the clip for what follows.
            painter.setClipPath(clip);
            SprintHatch::paint(painter, bar, colors);
            painter.restore();
        }
    }
    if (m_average) {
        QPen pen(Color::faded(colors[Token::muted], 0.7), 2, Qt::CustomDashLine, Qt::FlatCap);
        // Counted in pen widths, so at a width of 2 this is 4 on and 4 off.
        pen.setDashPattern({2, 2});
        painter.setPen(pen);
        const double at = area.y(*m_average);
        painter.drawLine(QPointF(area.area().left(), at), QPointF(area.area().right(), at));
    }

    // Category labels, each centred under its bar; one that would touch the last shown is left out.
    painter.setFont(Plot::labelFont());
    const QFontMetricsF metrics(Plot::labelFont());
    // Far to the left, so the first label is drawn even if it starts outside the widget.
    double shownUntil = -1e9;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const double labelWidth = metrics.horizontalAdvance(m_items[i].label);
        const double left = area.x(double(i)) - labelWidth / 2;
        // Asks for 4 of free space: after a label ending at 50, one starting at 53 is skipped and
        // one at 54 is drawn. A skipped label leaves shownUntil alone.
        if (left < shownUntil + 4)
            continue;
        shownUntil = left + labelWidth;
        painter.setPen(colors[m_hover == i ? Token::ink : Token::muted]);
        painter.drawText(QPointF(left, area.xLabelBaseline()), m_items[i].label);
    }

    // Painted last so that it lies over bars and labels. A non-empty tip also proves that m_hover
    // holds a valid index, which the next line dereferences.
    if (const QString tip = tooltip(); !tip.isEmpty()) {
        const VelocityItem &item = m_items[*m_hover];
        const QFont bold = m_theme.area<HomeStyles>().metaStrong;
        const QFont plain = m_theme.area<HomeStyles>().meta;
        const QString head = item.label;
        const QString tail = QStringLiteral(" \u00b7 ") + tooltipTail(item);
        const double textWidth = QFontMetricsF(bold).horizontalAdvance(head) + QFontMetricsF(plain).horizontalAdvance(tail);
        const double boxHeight = QFontMetricsF(plain).height() + 8;
        // Sits 8 from the right edge with 8 of padding at either side of the text: in a chart 320
        // wide, a text of 100 gives a box from 196 to 312.
        const QRectF box(width() - 8 - (textWidth + 16), 4, textWidth + 16, boxHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 15));
        painter.drawRoundedRect(box.translated(0, 1), 6, 6);
        painter.setBrush(colors[Token::panel]);
        painter.setPen(QPen(colors[Token::line], 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(colors[Token::ink]);
        // Both parts share the plain font's baseline, so the bold label and the figures line up.
        // The 4 is half of the 8 added to the box height.
        const double baseline = box.top() + 4 + QFontMetricsF(plain).ascent();
        painter.setFont(bold);
        painter.drawText(QPointF(box.left() + 8, baseline), head);
        painter.setFont(plain);
        painter.drawText(QPointF(box.left() + 8 + QFontMetricsF(bold).horizontalAdvance(head), baseline), tail);
    }
}

void VelocityChart::mouseMoveEvent(QMouseEvent *event)
{
    const Plot area = plot();
    const std::optional<qsizetype> hover =
        velocityHover(event->position().x(), area.area().left(), area.area().width(), m_items.size());
    // Repaints when the hovered index changes, not on every pixel of movement.
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void VelocityChart::leaveEvent(QEvent *)
{
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

TrendsPanel::TrendsPanel(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    // Called in this body because a virtual call made during the base constructor would not yet
    // reach this class's build().
    refresh();
}

QWidget *TrendsPanel::build()
{
    const std::optional<Trends> figures = trends(m_context.model);
    if (!figures)
        return nullptr;
    Theme &theme = m_context.theme;
    // One arg() call fills all four places, so text already inserted is not searched for further
    // markers. Without an average the hint falls back to 0.
    const QString hint = tr("%1 points a sprint over the last %2 \u00b7 last sprint %3 of %4")
                             .arg(deliveryNumber(figures->average.value_or(0)), QString::number(figures->averaged),
                                  QString::number(figures->lastCompleted), QString::number(figures->lastCommitted));
    auto *link = new LinkButton(theme.area<HomeStyles>().link, tr("Sprints"));
    // The lambda holds its own copy of nav, and the connection ends with this panel.
    connect(link, &QAbstractButton::clicked, this, [nav = m_context.nav] { nav.show(QStringLiteral("sprints")); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *legend = new QWidget;
    auto *flow = new FlexFlow(16, 4, legend);
    using Swatch = LegendEntry::Swatch;
    flow->addWidget(new LegendEntry(theme, Swatch::filled, Token::brandText, tr("Completed")));
    flow->addWidget(new LegendEntry(theme, Swatch::outlined, Token::lineStrong, tr("Committed")));
    // The chart draws its dashed rule on the same condition, so the legend names it only when it
    // is there.
    if (figures->average) {
        flow->addWidget(new LegendEntry(
            theme, Swatch::dash, Token::muted,
            tr("Average of the last %1 \u00b7 %2 pts").arg(QString::number(figures->averaged), deliveryNumber(*figures->average))));
    }
    column->addWidget(legend);
    column->addWidget(new VelocityChart(theme, figures->items, figures->average));
    return new Panel(theme, tr("Velocity"), hint, link, content);
}

} // namespace Homes::Delivery
