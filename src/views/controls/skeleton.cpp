#include "views/controls/skeleton.h"

#include "views/controls/control_styles.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

Skeleton::Skeleton(const SkeletonStyle &style, int width, int height, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_radius(radius)
    , m_pulse(new QSequentialAnimationGroup(this))
{
    setFixedHeight(height);
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Loading"));

    // Dim, then back: one ease-in-out half each way, forever.
    for (const auto &[from, to] : {std::pair{1.0, m_style.dimOpacity}, std::pair{m_style.dimOpacity, 1.0}}) {
        auto *half = new QVariantAnimation(m_pulse);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(m_style.pulseMs);
        half->setEasingCurve(QEasingCurve::InOutSine);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        m_pulse->addAnimation(half);
    }
    m_pulse->setLoopCount(-1);
}

bool Skeleton::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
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
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(rect(), m_radius, m_radius);
}
