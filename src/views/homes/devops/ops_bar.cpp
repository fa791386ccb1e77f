/*
 * Animates a progress bar towards a fraction. setFraction() stores the target and starts the
 * animation, which calls setShown() through the "shown" property at each step, and that passes a
 * whole percent to the base bar.
 */
#include "views/homes/devops/ops_bar.h"

#include "views/theme/theme.h"

#include <cmath>

OpsBar::OpsBar(Theme &theme, QWidget *parent)
    : ProgressBar(m_look, 0, 6, parent)
    , m_theme(theme)
    , m_animation(this, "shown")
{
    restyle();
    m_animation.setDuration(500);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // The panel's hint carries the count.
    setAccessibleName(QString());
    connect(&theme, &Theme::appearanceChanged, this, &OpsBar::restyle);
}

void OpsBar::setFraction(qreal fraction)
{
    // Infinities and NaN count as 0; NaN would otherwise slip through the clamp and never equal
    // the stored fraction.
    const qreal clamped = std::isfinite(fraction) ? std::clamp<qreal>(fraction, 0, 1) : 0;
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    m_animation.stop();
    // Starts from what is drawn now, so a change in mid-run does not jump.
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(m_fraction);
    m_animation.start();
}

void OpsBar::setShown(qreal shown)
{
    m_shown = shown;
    setPct(int(std::lround(shown * 100)));
    setAccessibleName(QString());
}

void OpsBar::restyle()
{
    const Tokens &colors = m_theme.styles().colors;
    m_look = {colors[Color::Token::active], colors[Color::Token::stGreen]};
    update();
}
