/*
 * Builds the fonts, colours and sizes that markdown is drawn with. build() reads the tokens of one
 * appearance, makes both scales from them and then adjusts the card button; sizes not set here
 * keep the defaults of the struct. The braced lists fill members by position, so they must follow
 * the order of declaration: two swapped fonts would still compile.
 */
#include "views/markdown/markdown_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::faded;
using Color::Token;

namespace {

MarkdownScaleStyle docScale(const Tokens &c)
{
    // The extra line spacing is a share of the text size: 16 * 0.45 = 7.2 here, against 15 * 0.25
    // = 3.75 in chatScale().
    return {16,
            {Fonts::system(32, QFont::Bold), Fonts::system(23, QFont::DemiBold), Fonts::system(19, QFont::DemiBold),
             Fonts::system(17, QFont::DemiBold), Fonts::system(17, QFont::DemiBold), Fonts::system(17, QFont::DemiBold)},
            {0, 18, 8, 8, 8, 8},
            true,
            Fonts::system(16),
            c[Token::text2],
            16 * 0.45,
            Fonts::system(16),
            Fonts::fixed(14),
            Fonts::system(15),
            c[Token::bg],
            true};
}

MarkdownScaleStyle chatScale(const Tokens &c)
{
    const QFont heading = Fonts::system(13.5, QFont::DemiBold);
    return {8,
            {Fonts::system(13.5, QFont::Bold), heading, heading, heading, heading, heading},
            {4, 4, 4, 4, 4, 4},
            false,
            Fonts::system(15),
            c[Token::ink],
            15 * 0.25,
            Fonts::system(15),
            Fonts::fixed(13),
            Fonts::system(14),
            c[Token::side],
            false};
}

} // namespace

MarkdownStyles MarkdownStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    const QFont footnote = Fonts::system(11, QFont::Medium);
    MarkdownStyles styles{c,
                          c[Token::muted],
                          faded(c[Token::muted], 0.35),
                          Fonts::system(13),
                          Fonts::fixed(12),
                          faded(c[Token::muted], 0.25),
                          c[Token::hover],
                          footnote,
                          quietButton(c),
                          docScale(c),
                          chatScale(c)};
    // Replaces what quietButton() set for these four; its other values stay.
    styles.cardButton.font = footnote;
    styles.cardButton.height = 24;
    styles.cardButton.paddingX = 10;
    styles.cardButton.radius = 6;
    return styles;
}
