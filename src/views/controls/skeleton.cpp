/*
 * Paints a rounded placeholder block whose opacity comes from a SkeletonPulse it owns. Showing the
 * widget starts the pulse and hiding it stops it, so a hidden block runs no animation. Each change
 * the pulse reports schedules a repaint, which reads the opacity afresh.
 */
#include "views/controls/skeleton.h"

#include "views/controls/skeleton_pulse.h"
#include "views/theme/control_styles.h"

#include <QPainter>

// The style is kept by reference and read at each paint, so it must outlive the widget.
Skeleton::Skeleton(const SkeletonStyle &style, int width, int height, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_radius(radius)
    , m_pulse(new SkeletonPulse(style, this))
{
    setFixedHeight(height);
    // A width of 0 or less leaves the width to the layout; the height stays fixed either way.
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Loading"));

    connect(m_pulse, &SkeletonPulse::changed, this, qOverload<>(&QWidget::update));
}

qreal Skeleton::opacity() const
{
    return m_pulse->opacity();
}

bool Skeleton::isPulsing() const
{
    return m_pulse->isRunning();
}

void Skeleton::showEvent(QShowEvent *)
{
    m_pulse->start();
}

void Skeleton::hideEvent(QHideEvent *)
{
    m_pulse->stop();
}

void Skeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_pulse->opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(rect(), m_radius, m_radius);
}
