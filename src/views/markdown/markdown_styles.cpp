#include "views/markdown/markdown_styles.h"

using Color::faded;
using Color::Token;

namespace {

MarkdownScaleStyle docScale(const Tokens &c)
{
    return {16,
            {systemFont(32, QFont::Bold), systemFont(23, QFont::DemiBold), systemFont(19, QFont::DemiBold),
             systemFont(17, QFont::DemiBold), systemFont(17, QFont::DemiBold), systemFont(17, QFont::DemiBold)},
            {0, 18, 8, 8, 8, 8},
            true,
            systemFont(16),
            c[Token::text2],
            16 * 0.45,
            systemFont(16),
            monospaced(14),
            systemFont(15),
            c[Token::bg],
            true};
}

MarkdownScaleStyle chatScale(const Tokens &c)
{
    const QFont heading = systemFont(13.5, QFont::DemiBold);
    return {8,
            {systemFont(13.5, QFont::Bold), heading, heading, heading, heading, heading},
            {4, 4, 4, 4, 4, 4},
            false,
            systemFont(15),
            c[Token::ink],
            15 * 0.25,
            systemFont(15),
            monospaced(13),
            systemFont(14),
            c[Token::side],
            false};
}

} // namespace

MarkdownStyles MarkdownStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    const QFont footnote = systemFont(11, QFont::Medium);
    MarkdownStyles styles{c,
                          c[Token::muted],
                          faded(c[Token::muted], 0.35),
                          systemFont(13),
                          monospaced(12),
                          faded(c[Token::muted], 0.25),
                          c[Token::hover],
                          footnote,
                          quietButton(c),
                          docScale(c),
                          chatScale(c)};
    styles.cardButton.font = footnote;
    styles.cardButton.height = 24;
    styles.cardButton.paddingX = 10;
    styles.cardButton.radius = 6;
    return styles;
}
