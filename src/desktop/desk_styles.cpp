/*
 * Builds the whole set of desk looks for one appearance: colours come from the appearance's
 * tokens, fonts are set here, and sizes not assigned here keep their defaults from the struct
 * definitions. The order matters in one place: the shared button style gets its font and focus
 * ring first, since the tab, segment and outlined bar styles copy from it by value. The result is
 * returned by value and refers to nothing outside itself.
 */
#include "desktop/desk_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

DeskStyles DeskStyles::build(Appearance appearance)
{
    // The braces cover the first eight members in declaration order; handleWidth and line keep
    // their default initialisers. A member added before them in the struct shifts this list.
    DeskStyles styles{Tokens(appearance), {}, {}, {}, {}, {}, {}, {}};
    const Tokens &c = styles.colors;
    DeskTabStyle &tab = styles.tab;
    tab.fill = c[Color::Token::bg];
    tab.hover = c[Color::Token::hover];
    tab.bar = c[Color::Token::brand];
    tab.edge = c[Color::Token::line];
    tab.symbol = c[Color::Token::muted];
    tab.symbolOn = c[Color::Token::ink];
    tab.text = c[Color::Token::text2];
    tab.textOn = c[Color::Token::ink];
    tab.textDraft = c[Color::Token::stAmber];
    tab.mark = c[Color::Token::muted];
    tab.dotColor = c[Color::Token::stAmber];
    tab.edgeWidth = styles.line;
    tab.title = Fonts::system(13.5);
    // Must stay ahead of the copies below: a font or ring set later would change the plain buttons
    // but not the tabs, segments or bar buttons.
    styles.button.font = Fonts::system(13);
    styles.button.focusRing = styles.colors[Color::Token::brandText];
    tab.focusRing = styles.button.focusRing;
    tab.focusWidth = styles.button.focusWidth;
    // These values go in by position, so their order has to follow the field order of
    // SegmentStyle; two swapped colours would still compile.
    styles.segment = {styles.button.font,       styles.button.segmentPaddingX, styles.button.height,
                      c[Color::Token::hover],   c[Color::Token::bg],           c[Color::Token::ink],
                      c[Color::Token::muted],   c[Color::Token::stAmber],      styles.button.focusRing,
                      styles.button.focusWidth};
    PushButtonStyle &bar = styles.barButton;
    bar.fill = c[Color::Token::bg];
    bar.hover = c[Color::Token::hover];
    bar.on = c[Color::Token::active];
    bar.border = c[Color::Token::lineStrong];
    bar.label = c[Color::Token::text2];
    bar.icon = c[Color::Token::text2];
    bar.focusRing = styles.button.focusRing;
    bar.font = styles.button.font;
    bar.paddingX = styles.button.paddingX;
    bar.height = styles.button.height;
    // With the default minimum width and height both 28, a button with little in it is still at
    // least square.
    bar.minWidth = styles.button.minWidth;
    bar.radius = styles.button.radius;
    bar.borderWidth = styles.line;
    bar.focusWidth = styles.button.focusWidth;
    bar.pressedOpacity = 1;
    bar.cursor = Qt::ArrowCursor;
    bar.spinnerGap = styles.button.spacing;
    bar.iconSize = styles.button.symbolSize;
    styles.bar.crumb = Fonts::system(13);
    styles.bar.status = Fonts::system(12);
    styles.bar.retry = textLinkStyle(c, 12, Color::Token::brandText);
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
