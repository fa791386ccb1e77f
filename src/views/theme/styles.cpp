/*
 * Turns one appearance's colour tokens into the finished looks that widgets read. Styles::build
 * resolves a Tokens once, hands it to the small builders here and returns the results by value as
 * one aggregate, palette included. A field that a builder does not set keeps whatever its struct
 * starts with. Nothing here holds state, so a change of appearance means calling build again and
 * assigning the result over the old one.
 */
#include "views/theme/styles.h"

#include "views/theme/fonts.h"

using Color::faded;
using Color::Token;

namespace {

// The button colours and the black of glyph and rim are the same in light and dark; only the
// inactive colour follows the tokens. The sizes are left at the defaults in WindowStyle.
WindowStyle windowStyle(const Tokens &c)
{
    WindowStyle s;
    s.close = Color::rgb(0xFF5F57);
    s.minimise = Color::rgb(0xFEBC2E);
    s.zoom = Color::rgb(0x28C840);
    // faded multiplies the alpha, so opaque black ends at 1 × 0.55 = 0.55.
    s.glyph = faded(Color::rgb(0x000000), 0.55);
    s.inactive = c[Token::lineStrong];
    s.rim = faded(Color::rgb(0x000000), 0.12);
    return s;
}

// Both sizes share their colours and differ only in measures: small gives 13 pixel text in a
// height of 28, otherwise 14 in 38.
PushButtonStyle limeButton(const Tokens &c, bool small)
{
    PushButtonStyle style;
    style.fill = c[Token::brand];
    style.label = c[Token::onBrand];
    style.focusRing = c[Token::brandText];
    style.font = Fonts::system(small ? 13 : 14, QFont::DemiBold);
    style.paddingX = small ? 12 : 16;
    style.height = small ? 28 : 38;
    style.radius = small ? 7 : 10;
    // The spinner takes the label's colour because it has to stand out against the same brand
    // fill.
    style.spinner.color = c[Token::onBrand];
    return style;
}

// A single-line field has no vertical padding and relies on its height of 46; a multi-line one
// gets 10 above and below and 3 between its lines.
FieldStyle field(const Tokens &c, bool multiLine)
{
    FieldStyle style;
    style.text = c[Token::ink];
    style.fill = c[Token::bg];
    style.outline = c[Token::lineStrong];
    style.focusOutline = c[Token::muted];
    style.placeholder = c[Token::muted];
    style.font = Fonts::system(multiLine ? 14 : 15.5, QFont::Normal);
    style.padding = multiLine ? QMargins(12, 10, 12, 10) : QMargins(14, 0, 14, 0);
    style.height = multiLine ? 78 : 46;
    style.lineSpacing = multiLine ? 3 : 0;
    return style;
}

} // namespace

// Only the icon colour is set here. build puts the same value into the menus' style and into the
// status pill's, so both follow a change made here.
MenuStyle menuStyle(const Tokens &c)
{
    MenuStyle style;
    style.icon = c[Token::ink];
    return style;
}

// The hover colour is opaque and replaces the surface fill, while the one pixel border keeps the
// button's edge visible in either state.
PushButtonStyle quietButton(const Tokens &c)
{
    PushButtonStyle style;
    style.label = c[Token::ink];
    style.fill = c[Token::bg];
    style.hover = c[Token::hover];
    style.border = c[Token::lineStrong];
    style.focusRing = c[Token::brandText];
    style.font = Fonts::system(14, QFont::Medium);
    style.paddingX = 14;
    style.height = 34;
    style.radius = 9;
    style.borderWidth = 1;
    style.focusWidth = 1;
    style.pressedOpacity = 1;
    return style;
}

// Starts from a transparent fill, so whatever lies behind the button shows through until the hover
// colour is drawn.
PushButtonStyle hoverButton(const Tokens &c)
{
    PushButtonStyle style;
    style.fill = Qt::transparent;
    style.hover = c[Token::hover];
    style.label = c[Token::ink];
    style.icon = c[Token::muted];
    style.font = Fonts::system(13, QFont::Medium);
    style.paddingX = 0;
    style.height = 0;
    style.radius = 8;
    style.pressedOpacity = 1;
    // The hover colour doubles as the focus mark, which is why the focus policy below matters:
    // with Qt::TabFocus a mouse click does not take focus, so no button stays coloured after being
    // clicked.
    style.hoverOnFocus = true;
    style.focusPolicy = Qt::TabFocus;
    style.cursor = Qt::ArrowCursor;
    style.iconSize = 16;
    return style;
}

// No underline colour is set here. A caller that wants the rule adds it to the returned style, as
// build does for ruledLink.
LinkButtonStyle textLinkStyle(const Tokens &c, qreal pixels, Token color)
{
    LinkButtonStyle style;
    style.text = c[color];
    style.focusRing = c[Token::brandText];
    style.font = Fonts::system(pixels);
    // The bottom margin is deeper than the top one, which leaves room for a rule dropped by 3.
    style.padding = QMargins(2, 1, 2, 4);
    style.underlineDrop = 3;
    style.symbolSize = 0;
    style.symbolGap = 7;
    style.disabledOpacity = 0.45;
    return style;
}

// The order of the locals matters where one style is copied into another: spinner goes into state,
// skeleton into page and menu into pill. A field set on the source after that copy would not reach
// the style that contains it.
Styles Styles::build(Appearance appearance)
{
    const Tokens c(appearance);
    const QColor white = Color::rgb(0xFFFFFF);

    MarkStyle mark;
    mark.fill = c[Token::brand];
    mark.stroke = c[Token::onBrand];

    TileStyle tile{c, white, white, c[Token::line]};

    AvatarStyle avatar{c, c[Token::ink]};

    SpinnerStyle spinner;
    spinner.color = c[Token::muted];

    const PushButtonStyle hover = hoverButton(c);

    SkeletonStyle skeleton;
    skeleton.fill = c[Token::active];

    PageSkeletonStyle page;
    page.skeleton = skeleton;
    page.background = c[Token::bg];
    page.cardBorder = c[Token::line];

    StateStyle state;
    state.background = c[Token::bg];
    state.title = c[Token::ink];
    state.message = c[Token::text2];
    state.waiting = c[Token::muted];
    state.titleFont = Fonts::system(15, QFont::DemiBold);
    state.messageFont = Fonts::system(13, QFont::Normal);
    state.button = limeButton(c, true);
    state.waitingSpinner = spinner;

    const MenuStyle menu = menuStyle(c);

    SheetStyle sheet;
    sheet.background = c[Token::panel];
    sheet.title = c[Token::ink];
    sheet.subtitle = c[Token::text2];
    sheet.titleFont = Fonts::system(18, QFont::DemiBold);
    sheet.subtitleFont = Fonts::system(13, QFont::Normal);

    LabeledStyle labeled;
    labeled.label = c[Token::ink];
    labeled.hint = c[Token::muted];
    labeled.labelFont = Fonts::system(13, QFont::Medium);
    labeled.hintFont = Fonts::system(13, QFont::Normal);

    StatusPillStyle pill{c, c[Token::text2], c[Token::line], c[Token::lineStrong], c[Token::muted],
                         Fonts::system(11.5, QFont::Normal), menu};

    ProgressBarStyle progress{c[Token::active], c[Token::brandText]};

    ForecastPillStyle forecast{c, c[Token::line], c[Token::muted], Fonts::system(11.5, QFont::Normal)};
    // Starts as a copy, so colours and font stay the same as in the plain forecast pill and only
    // the two values below differ.
    ForecastPillStyle deliveryForecast = forecast;
    deliveryForecast.height = 19; // the 11.5 text with 2 above and below
    deliveryForecast.otherDotOpacity = 0.5;

    // The same call as for the plain text link, with just the rule's colour added, so the two
    // links cannot drift apart in size or colour.
    LinkButtonStyle ruled = textLinkStyle(c, 13.5, Token::text2);
    ruled.underline = c[Token::lineStrong];

    // The values are matched to the members of Styles by position, so a new member needs its value
    // at the same place here. Neighbours of one type can be swapped without a compile error:
    // limeButton(c, false) has to come before limeButton(c, true) to land in lime and limeSmall,
    // and field(c, false) before field(c, true) for input and area.
    return Styles{c, paletteFor(c), mark, tile, avatar, spinner,
                  limeButton(c, false), limeButton(c, true), hover,
                  skeleton, page, state, menu, windowStyle(c),
                  quietButton(c), textLinkStyle(c, 13.5, Token::text2), ruled, textLinkStyle(c, 12, Token::muted),
                  textLinkStyle(c, 12.5, Token::muted), sheet, labeled, field(c, false), field(c, true),
                  pill, progress, forecast, deliveryForecast};
}

// First gives each role one colour in all groups, then overrides a few roles for disabled widgets.
// The order is needed: QPalette::All also writes the disabled group and would undo overrides made
// earlier.
QPalette paletteFor(const Tokens &c)
{
    QPalette p;
    const auto all = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    all(QPalette::Window, c[Token::bg]);
    all(QPalette::WindowText, c[Token::ink]);
    all(QPalette::Base, c[Token::panel]);
    all(QPalette::AlternateBase, c[Token::side]);
    all(QPalette::Text, c[Token::ink]);
    all(QPalette::Button, c[Token::panel]);
    all(QPalette::ButtonText, c[Token::ink]);
    all(QPalette::BrightText, c[Token::stRed]);
    all(QPalette::ToolTipBase, c[Token::panel]);
    all(QPalette::ToolTipText, c[Token::ink]);
    all(QPalette::PlaceholderText, c[Token::muted]);
    // Selected text is drawn in the background colour on brandText, which gives contrast both
    // ways: white on 0x4B6400 in light, 0x0B0B0D on 0xD4FF3F in dark.
    all(QPalette::Highlight, c[Token::brandText]);
    all(QPalette::HighlightedText, c[Token::bg]);
    all(QPalette::Link, c[Token::brandText]);
    all(QPalette::LinkVisited, c[Token::brandText]);
    // Fusion draws bevels and frames from these.
    all(QPalette::Light, c[Token::panel]);
    all(QPalette::Midlight, c[Token::hover]);
    all(QPalette::Mid, c[Token::line]);
    all(QPalette::Dark, c[Token::lineStrong]);
    all(QPalette::Shadow, c[Token::lineStrong]);

    // Disabled text is muted on windows, in fields and on buttons alike; the other roles keep the
    // colour set above.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c[Token::muted]);
    // A selection in a disabled widget turns grey, so it does not look like a live one.
    p.setColor(QPalette::Disabled, QPalette::Highlight, c[Token::active]);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c[Token::muted]);
    return p;
}
