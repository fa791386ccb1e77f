/*
 * Fills the file screens' look from the colour tokens of one appearance and a set of fonts. Sizes
 * not assigned here, such as the inset of 16 and the failure line's height of 28, keep the
 * defaults of the struct.
 */
#include "views/files/file_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::Token;

FileStyles FileStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    FileStyles s;
    s.background = c[Token::bg];
    s.text = c[Token::ink];
    s.failure = c[Token::stRed];
    s.editorFont = Fonts::fixed(13);
    s.textFont = Fonts::fixed(12);
    s.failureFont = Fonts::system(12);
    s.segment.font = Fonts::system(12.5);
    s.segment.height = 26;
    s.segment.on = c[Token::hover];
    s.segment.off = c[Token::bg];
    s.segment.onText = c[Token::ink];
    s.segment.offText = c[Token::muted];
    s.segment.marked = c[Token::ink];
    s.segment.focusRing = c[Token::brandText];
    s.line = c[Token::line];
    return s;
}
