#include "views/controls/composer_box.h"

#include "views/theme/fonts.h"
#include "views/theme/tokens.h"

#include <QPainter>

using Color::Token;

ComposerBoxStyle ComposerBoxStyle::build(const Tokens &colors)
{
    ComposerBoxStyle style;
    style.font = Fonts::system(14);
    style.text = colors[Token::ink];
    style.placeholder = colors[Token::muted];
    style.fill = colors[Token::bg];
    style.outline = colors[Token::lineStrong];
    style.focusOutline = colors[Token::muted];
    return style;
}

ComposerBox::ComposerBox(const ComposerBoxStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
}

void ComposerBox::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    update();
}

void ComposerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_focused ? m_style.focusOutline : m_style.outline, m_style.outlineWidth));
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius, m_style.radius);
}
