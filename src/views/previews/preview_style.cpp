/*
 * Fills a PreviewStyle with the colours and fonts of one appearance. Sizes, spacing and the text
 * limit aren't touched here and keep the defaults of the struct.
 */
#include "views/previews/preview_style.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QFontDatabase>

using Color::Token;

PreviewStyle PreviewStyle::build(Appearance appearance)
{
    const Tokens c(appearance);
    PreviewStyle preview;
    preview.background = c[Token::bg];
    preview.name = c[Token::ink];
    preview.detail = c[Token::muted];
    preview.icon = c[Token::muted];
    preview.text = c[Token::ink];
    preview.nameFont = Fonts::system(15, QFont::DemiBold);
    preview.detailFont = Fonts::system(13, QFont::Normal);
    // The desktop chooses the monospaced family; the size is then fixed in pixels whatever the
    // desktop's own setting.
    preview.textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    preview.textFont.setPixelSize(13);
    preview.button = quietButton(c);
    return preview;
}
