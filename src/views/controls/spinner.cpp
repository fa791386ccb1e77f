/*
 * Turns a three-quarter arc by animating an angle in an endless loop while the widget is shown.
 * Each step stores the angle and requests a repaint, and painting rotates the canvas before
 * drawing the same fixed arc.
 */
#include "views/controls/spinner.h"

#include "views/theme/control_styles.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(const SpinnerStyle &style, int size, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAccessibleName(tr("Working"));
    m_turn->setStartValue(0.0);
    // 0 and 360 degrees look the same, so the loop restarts without a visible jump.
    m_turn->setEndValue(360.0);
    m_turn->setDuration(m_style.turnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

qreal Spinner::strokeWidth() const
{
    // With a divisor of 9 and a minimum of 1.4, size 18 gives 2, while size 9 gives 1 and is
    // raised to 1.4.
    return qMax(width() / m_style.strokeDivisor, m_style.minStroke);
}

bool Spinner::isTurning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen's width falls outside the circle, so the margin has to be at least that much to
    // keep the stroke from being cut at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(m_style.margin, m_style.margin, -m_style.margin, -m_style.margin);
    // Rotation is about the origin, so the origin moves to the centre and back; otherwise the arc
    // would swing around the top left corner.
    painter.translate(circle.center());
    painter.rotate(m_angle);
    painter.translate(-circle.center());
    painter.setPen(QPen(m_style.color, strokeWidth(), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // From three o'clock, clockwise over three quarters of the circle.
    painter.drawArc(circle, 0, -270 * 16);
}
