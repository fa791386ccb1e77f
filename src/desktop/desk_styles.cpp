#include "desktop/desk_styles.h"

#include "views/theme/fonts.h"

DeskStyles DeskStyles::build(Appearance appearance)
{
    DeskStyles styles{Tokens(appearance), {}, {}, {}, {}, {}, {}};
    styles.tab.title = Fonts::system(13.5);
    styles.button.font = Fonts::system(13);
    styles.button.focusRing = styles.colors[Color::Token::brandText];
    const Tokens &c = styles.colors;
    styles.segment = {styles.button.font,       styles.button.segmentPaddingX, styles.button.height,
                      c[Color::Token::hover],   c[Color::Token::bg],           c[Color::Token::ink],
                      c[Color::Token::muted],   c[Color::Token::stAmber],      styles.button.focusRing,
                      styles.button.focusWidth};
    styles.bar.crumb = Fonts::system(13);
    styles.bar.status = Fonts::system(12);
    styles.top.word = Fonts::system(16, QFont::DemiBold);
    styles.top.slash = Fonts::system(18, QFont::Light);
    styles.top.crumb = Fonts::system(14, QFont::Medium);
    styles.top.search = Fonts::system(13.5);
    styles.top.searchKey = Fonts::system(12);
    styles.top.chip = Fonts::system(11.5, QFont::DemiBold);
    styles.palette.field = Fonts::system(16);
    styles.palette.heading = Fonts::system(11.5, QFont::Medium);
    styles.palette.title = Fonts::system(14);
    styles.palette.detail = Fonts::system(12.5);
    styles.palette.empty = Fonts::system(13);
    return styles;
}
