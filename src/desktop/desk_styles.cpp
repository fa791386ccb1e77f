#include "desktop/desk_styles.h"

#include "views/theme/styles.h"

DeskStyles DeskStyles::build(Appearance appearance)
{
    DeskStyles styles{Tokens(appearance), {}, {}, {}, {}, {}, {}};
    styles.tab.title = systemFont(13.5);
    styles.button.font = systemFont(13);
    styles.button.focusRing = styles.colors[Color::Token::brandText];
    const Tokens &c = styles.colors;
    styles.segment = {styles.button.font,       styles.button.segmentPaddingX, styles.button.height,
                      c[Color::Token::hover],   c[Color::Token::bg],           c[Color::Token::ink],
                      c[Color::Token::muted],   c[Color::Token::stAmber],      styles.button.focusRing,
                      styles.button.focusWidth};
    styles.bar.crumb = systemFont(13);
    styles.bar.status = systemFont(12);
    styles.top.word = systemFont(16, QFont::DemiBold);
    styles.top.slash = systemFont(18, QFont::Light);
    styles.top.crumb = systemFont(14, QFont::Medium);
    styles.top.search = systemFont(13.5);
    styles.top.searchKey = systemFont(12);
    styles.top.chip = systemFont(11.5, QFont::DemiBold);
    styles.palette.field = systemFont(16);
    styles.palette.heading = systemFont(11.5, QFont::Medium);
    styles.palette.title = systemFont(14);
    styles.palette.detail = systemFont(12.5);
    styles.palette.empty = systemFont(13);
    return styles;
}
