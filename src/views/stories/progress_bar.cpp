/*
 * Draws a capsule track with a fill over it. m_pct is the value set and m_shown the one drawn:
 * they change together unless easing is on, when an animation carries m_shown to m_pct and
 * repaints at each step. The accessible name follows m_pct at once.
 */
#include "views/stories/progress_bar.h"

#include "views/stories/story_styles.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressBar::ProgressBar(const ProgressBarStyle &style, int pct, int height, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_pct(pct)
    , m_shown(pct)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    name();
}

void ProgressBar::setPct(int pct)
{
    if (m_pct == pct)
        return;
    m_pct = pct;
    name();
    if (m_ease) {
        m_ease->stop();
        // Starting from the value on show avoids a jump when a run is interrupted: going from 20
        // to 80 and told 30 while at 50, the bar eases from 50 to 30.
        m_ease->setStartValue(m_shown);
        m_ease->setEndValue(qreal(m_pct));
        m_ease->start();
        return;
    }
    m_shown = m_pct;
    update();
}

qreal ProgressBar::fillWidth() const
{
    // At width 200, 35 gives 70 and 140 is held to 200.
    return width() * std::clamp<qreal>(m_shown, 0, 100) / 100.0;
}

void ProgressBar::setEasing(int ms)
{
    // Without an animation object setPct() applies new values directly.
    if (ms <= 0) {
        delete m_ease;
        m_ease = nullptr;
        return;
    }
    if (!m_ease) {
        m_ease = new QVariantAnimation(this);
        m_ease->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            update();
        });
    }
    m_ease->setDuration(ms);
}

void ProgressBar::setSpoken(bool spoken)
{
    m_spoken = spoken;
    name();
}

void ProgressBar::name()
{
    setAccessibleName(m_spoken ? QStringLiteral("%1%").arg(m_pct) : QString());
}

QSize ProgressBar::sizeHint() const
{
    return {100, height()};
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(m_style.track);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal fill = fillWidth();
    if (fill <= 0)
        return;
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(QRectF(0, 0, fill, height()), radius, radius);
}
