#include "views/chat/chat_styles.h"

#include <QGuiApplication>

PillStyle PillStyle::build(Appearance appearance)
{
    const Tokens colors(appearance);
    PillStyle style;
    style.font = QGuiApplication::font();
    style.font.setPointSizeF(12.5 * 0.75);
    style.text = colors[Color::Token::text2];
    style.textHover = colors[Color::Token::ink];
    style.fillHover = colors[Color::Token::hover];
    style.border = colors[Color::Token::lineStrong];
    style.borderHover = colors[Color::Token::muted];
    style.focusRing = colors[Color::Token::brandText];
    return style;
}

AttachmentChipStyle AttachmentChipStyle::build(Appearance appearance)
{
    const Tokens colors(appearance);
    AttachmentChipStyle style;
    style.font = QGuiApplication::font();
    style.font.setPointSizeF(13 * 0.75);
    style.text = colors[Color::Token::ink];
    style.muted = colors[Color::Token::muted];
    style.fill = colors[Color::Token::active];
    return style;
}
