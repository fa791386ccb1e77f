/*
 * Derives the colours, fonts and button looks of a document page from the theme tokens of one
 * appearance. The colours are resolved here, so another appearance needs another call of build().
 */
#include "views/documents/doc_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::faded;
using Color::Token;

DocStyles DocStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    // Spacing, insets and radii aren't set below: they keep the struct's defaults in each
    // appearance.
    DocStyles s;
    s.background = c[Token::bg];
    s.ink = c[Token::ink];
    s.muted = c[Token::muted];
    s.hover = faded(c[Token::hover], 0.55);
    s.fieldBorder = faded(c[Token::brandText], 0.55);
    s.added = faded(c[Token::stGreen], 0.10);
    s.addedBar = c[Token::stGreen];
    s.removed = faded(c[Token::stRed], 0.09);
    s.removedBar = c[Token::stRed];
    s.strike = faded(c[Token::stRed], 0.70);
    s.fieldFont = Fonts::system(15);
    s.appendFont = Fonts::system(13);
    s.done.fill = Qt::transparent;
    s.done.label = c[Token::brandText];
    s.done.font = Fonts::system(12, QFont::Medium);
    s.done.focusRing = c[Token::brandText];
    s.done.paddingX = 8;
    s.done.height = 28;
    s.append.fill = Qt::transparent;
    s.append.label = c[Token::muted];
    // Copies the font chosen above, so appendFont has to be set first.
    s.append.font = s.appendFont;
    s.append.focusRing = c[Token::brandText];
    s.append.paddingX = 0;
    s.append.height = 28;
    s.append.iconSize = 13;
    return s;
}
