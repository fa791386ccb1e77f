/*
 * Paints a thin separator across its width, looking the colour up at each paint and repainting
 * when the theme's appearance changes.
 */
#include "views/homes/home_rule.h"

#include "views/theme/theme.h"

#include <QPainter>

HomeRule::HomeRule(Theme &theme, QWidget *parent) : QWidget(parent), m_theme(theme)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void HomeRule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_theme.styles().colors[Color::Token::line]);
}
