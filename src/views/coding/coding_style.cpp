/*
 * Derives the fonts, colours and composer styles of the coding views from one set of colour
 * tokens. The Coding page builds a fresh value each time it dresses or paints, so a theme change
 * leaves no stored copy to update.
 */
#include "views/coding/coding_style.h"

#include "views/theme/fonts.h"

CodingStyle CodingStyle::build(const Tokens &c)
{
    using Color::Token;
    CodingStyle s;
    s.bg = c[Token::bg];
    s.panel = c[Token::panel];
    s.hover = c[Token::hover];
    s.line = c[Token::line];
    s.lineStrong = c[Token::lineStrong];
    s.ink = c[Token::ink];
    s.text2 = c[Token::text2];
    s.muted = c[Token::muted];
    s.brand = c[Token::brand];
    s.onBrand = c[Token::onBrand];
    s.brandText = c[Token::brandText];
    s.green = c[Token::stGreen];
    s.red = c[Token::stRed];
    s.amber = c[Token::stAmber];
    s.body = Fonts::system(13);
    s.bodyMedium = Fonts::system(13, QFont::Medium);
    s.small = Fonts::system(12);
    s.smallMedium = Fonts::system(12, QFont::Medium);
    s.control = Fonts::system(12.5, QFont::Medium);
    s.note = Fonts::system(12.5);
    s.hint = Fonts::system(11.5);
    s.mono = Fonts::fixed(11.5);
    s.keyMono = Fonts::fixed(12);
    s.keyMono.setWeight(QFont::Medium);
    s.branch = Fonts::fixed(12);
    s.title = Fonts::system(22, QFont::DemiBold, -0.3);
    s.section = Fonts::system(15, QFont::DemiBold);
    s.caps = Fonts::system(11, QFont::Normal, 0.5);
    s.caps.setCapitalization(QFont::AllUppercase);
    s.composer = ComposerBoxStyle::build(c);
    s.composer.font = s.body;
    s.composer.radius = 8;
    // Taken only after the composer's font and radius are set, so whatever field() draws from them
    // is current. The padding is then changed on this copy alone, not on the composer.
    s.composerField = s.composer.field();
    s.composerField.padding = QMargins(0, 4, 0, 4);
    return s;
}
