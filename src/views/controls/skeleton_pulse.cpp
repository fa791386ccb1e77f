/*
 * Animates one opacity value by looping two eased halves in sequence, from full to the dim opacity
 * and back. Each step stores the value before emitting changed(), so a listener that calls
 * opacity() gets the new one.
 */
#include "views/controls/skeleton_pulse.h"

#include "views/theme/control_styles.h"

#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

SkeletonPulse::SkeletonPulse(const SkeletonStyle &style, QObject *parent)
    : QObject(parent)
    , m_group(new QSequentialAnimationGroup(this))
{
    // Dim, then back: one ease-in-out half each way, forever.
    for (const auto &[from, to] : {std::pair{1.0, style.dimOpacity}, std::pair{style.dimOpacity, 1.0}}) {
        auto *half = new QVariantAnimation(m_group);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(style.pulseMs);
        half->setEasingCurve(QEasingCurve::InOutSine);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            Q_EMIT changed();
        });
        m_group->addAnimation(half);
    }
    // A loop count of -1 repeats until stop() is called.
    m_group->setLoopCount(-1);
}

bool SkeletonPulse::isRunning() const
{
    return m_group->state() == QAbstractAnimation::Running;
}

void SkeletonPulse::start()
{
    if (!isRunning())
        m_group->start();
}

void SkeletonPulse::stop()
{
    m_group->stop();
    // Stopping the group leaves the last eased value in place, so it is reset by hand; without
    // this a later paint would show a half-dimmed block. Nothing is emitted when the opacity is
    // already full.
    if (m_opacity != 1) {
        m_opacity = 1;
        Q_EMIT changed();
    }
}
