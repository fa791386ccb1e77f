/*
 * Measures and paints the status capsule, with a chevron when live. pillSize and paintPill add up
 * the same widths from left to right, so a change to one needs the same change in the other, or
 * label and chevron no longer fit. StatusPill passes live as false to both.
 */
#include "views/stories/status_pill.h"

#include "core/planning/story_status.h"
#include "views/stories/pill_p.h"
#include "views/stories/status_colors.h"
#include "views/stories/story_styles.h"

#include <QFontMetrics>
#include <QPainter>

QSize pillSize(const StatusPillStyle &style, const QString &status, bool live)
{
    // With paddingX 8, dot 6, spacing 5 and a label of 40 the width is 16 + 6 + 5 + 40 = 67; a
    // live chevron of 8 adds 13 and makes 80.
    const QFontMetrics metrics(style.font);
    int width = 2 * style.paddingX + style.dot + style.spacing
                + metrics.horizontalAdvance(StoryStatus::labelFor(status));
    if (live)
        width += style.spacing + style.chevronSize;
    return {width, style.height};
}

// Leaves its pen, brush, font and antialiasing set on the painter, so a caller that paints on must
// set its own.
void paintPill(QPainter &painter, const StatusPillStyle &style, const QRect &bounds, const QString &status,
               bool live)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width comes off each side to keep the outline
    // inside bounds: a width of 2 insets by 1.
    const qreal inset = style.outlineWidth / 2;
    const QRectF capsule = QRectF(bounds).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(live ? style.liveOutline : style.outline, style.outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    qreal x = bounds.left() + style.paddingX;
    const qreal middle = QRectF(bounds).center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.colors[statusColor(status)]);
    painter.drawEllipse(QRectF(x, middle - style.dot / 2.0, style.dot, style.dot));
    x += style.dot + style.spacing;

    const QString label = StoryStatus::labelFor(status);
    painter.setFont(style.font);
    painter.setPen(style.text);
    const int labelWidth = QFontMetrics(style.font).horizontalAdvance(label);
    // The rectangle is one pixel wider than the measured label, as slack against clipping; x still
    // moves on by labelWidth alone, as pillSize counts it.
    painter.drawText(QRectF(x, bounds.top(), labelWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     label);
    if (!live)
        return;
    // The chevron: two strokes pointing down, in a square of chevronSize.
    x += labelWidth + style.spacing;
    // A chevronSize of 8 gives half 4 and rise 2: the line starts 2 above the middle, drops to 2
    // below at x + 4 and is back up at x + 8.
    const qreal half = style.chevronSize / 2.0;
    const qreal rise = style.chevronSize / 4.0;
    QPen pen(style.chevron, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {{x, middle - rise}, {x + half, middle + rise}, {x + 2 * half, middle - rise}};
    painter.drawPolyline(points, 3);
}

StatusPill::StatusPill(const StatusPillStyle &style, const QString &status, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_status(status)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label());
}

void StatusPill::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString StatusPill::label() const
{
    return StoryStatus::labelFor(m_status);
}

QSize StatusPill::sizeHint() const
{
    return pillSize(m_style, m_status, false);
}

QSize StatusPill::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPill(painter, m_style, rect(), m_status, false);
}
