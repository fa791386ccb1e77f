/*
 * Turns the tokens of one appearance into the colours and fonts of the tray's panel and Ask
 * window. The sizes keep the defaults of the struct, so a new appearance needs a new build.
 */
#include "desktop/tray_styles.h"

#include "views/theme/fonts.h"

TrayStyles TrayStyles::build(Appearance appearance)
{
    using Color::Token;
    const Tokens c(appearance);
    TrayStyles s{c};
    s.surface = c[Token::panel];
    s.ink = c[Token::ink];
    s.secondary = c[Token::muted];
    s.line = c[Token::line];
    s.waiting = c[Token::stAmber];
    s.error = c[Token::stRed];
    s.rowHover = Color::faded(c[Token::ink], 0.06);
    s.menuHover = Color::faded(c[Token::ink], 0.08);
    s.fieldFill = Color::faded(c[Token::ink], 0.05);
    s.brandText = c[Token::brandText];
    s.sent = c[Token::stGreen];
    s.headline = Fonts::system(13, QFont::DemiBold);
    s.callout = Fonts::system(12);
    s.calloutMedium = Fonts::system(12, QFont::Medium);
    s.caption = Fonts::system(10);
    s.captionStrong = Fonts::system(10, QFont::DemiBold);
    s.body = Fonts::system(13);
    // The field starts from the shared composer style and then overrides it, so this must come
    // after fieldFill is set. The invalid colours leave the box without an outline, focused or
    // not.
    s.question = ComposerBoxStyle::build(c);
    s.question.font = Fonts::system(15);
    s.question.fill = s.fieldFill;
    s.question.outline = QColor();
    s.question.focusOutline = QColor();
    s.question.radius = s.fieldRadius;
    return s;
}
