/*
 * Paints a rounded background and border in the theme's current colours, again after each
 * appearance change.
 */
#include "views/homes/delivery/delivery_card.h"

#include "views/theme/theme.h"

#include <QPainter>

namespace Homes::Delivery {

Card::Card(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[Color::Token::line], 1));
    painter.setBrush(colors[Color::Token::panel]);
    // The pen is centred on the path, so half a pixel inwards a 100 px width is stroked from
    // exactly 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace Homes::Delivery
