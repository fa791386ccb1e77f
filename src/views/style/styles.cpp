/*
 * The colour tokens of one appearance are turned into the style structs of the shared controls and
 * a matching Qt palette. Styles::build() fills one struct after another, copies the smaller ones
 * into those that contain them, and gathers the results in a single value. Fonts start from the
 * application's font, so a QGuiApplication has to exist before anything is built. Members that are
 * not set here keep the defaults of their structs.
 */
#include "views/style/styles.h"

#include "views/style/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

using Color::Token;

namespace {

// Sizes are device-independent pixels; halves round up.
QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    // Starting from the application font keeps its family and other traits; only size and weight
    // are replaced.
    QFont font = QGuiApplication::font();
    // Qt takes whole pixel sizes only, so the 15.5 of a single-line field becomes 16 and the 11.5
    // of the status pill becomes 12.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

// The small variant changes only font size, padding, height and radius; the colours are shared,
// and the spinner takes the label's colour because it stands beside the label on the same fill.
LimeButtonStyle limeButton(const Tokens &c, bool small)
{
    LimeButtonStyle style;
    style.fill = c[Token::brand];
    style.label = c[Token::onBrand];
    style.focusRing = c[Token::brandText];
    style.font = systemFont(small ? 13 : 14, QFont::DemiBold);
    style.paddingX = small ? 12 : 16;
    style.height = small ? 28 : 38;
    style.radius = small ? 7 : 10;
    style.spinner.color = c[Token::onBrand];
    return style;
}

QuietButtonStyle quietButton(const Tokens &c)
{
    QuietButtonStyle style;
    style.text = c[Token::ink];
    style.fill = c[Token::bg];
    style.hover = c[Token::hover];
    style.border = c[Token::lineStrong];
    style.focusRing = c[Token::brandText];
    style.font = systemFont(14, QFont::Medium);
    return style;
}

FieldStyle field(const Tokens &c, bool multiLine)
{
    FieldStyle style;
    style.text = c[Token::ink];
    style.fill = c[Token::bg];
    style.outline = c[Token::lineStrong];
    style.focusOutline = c[Token::muted];
    style.placeholder = c[Token::muted];
    style.font = systemFont(multiLine ? 14 : 15.5, QFont::Normal);
    // A single line has a fixed height and needs no vertical padding, while an area keeps 10
    // pixels above and below its text: at its minimum of 78 that leaves 58 for the lines.
    style.padding = multiLine ? QMargins(12, 10, 12, 10) : QMargins(14, 0, 14, 0);
    style.height = multiLine ? 78 : 46;
    style.lineSpacing = multiLine ? 3 : 0;
    return style;
}

} // namespace

// The order of the blocks matters where one style holds another: the spinner, skeleton and menu
// are copied by value into the state, page and pill, so a colour set on them after that copy would
// not reach it.
Styles Styles::build(Appearance appearance)
{
    const Tokens c(appearance);
    // Not a token, so it is the same in both appearances.
    const QColor white = Color::rgb(0xFFFFFF);

    MarkStyle mark;
    mark.fill = c[Token::brand];
    mark.stroke = c[Token::onBrand];

    // Filled by position, colours first; the fractions after them keep their defaults.
    TileStyle tile{c, white, white, c[Token::line]};

    AvatarStyle avatar{c, c[Token::ink]};

    SpinnerStyle spinner;
    spinner.color = c[Token::muted];

    HoverStyle hover;
    hover.hover = c[Token::hover];
    hover.text = c[Token::ink];
    hover.icon = c[Token::muted];
    hover.font = systemFont(13, QFont::Medium);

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
    state.titleFont = systemFont(15, QFont::DemiBold);
    state.messageFont = systemFont(13, QFont::Normal);
    state.button = limeButton(c, true);
    state.waitingSpinner = spinner;

    MenuStyle menu;
    menu.icon = c[Token::ink];

    BrandFonts brand;
    // These name the bundled family, which resolves to the real font only once it is registered.
    brand.heading = Fonts::serif(44, false);
    brand.headingItalic = Fonts::serif(44, true);

    SheetStyle sheet;
    sheet.background = c[Token::panel];
    sheet.title = c[Token::ink];
    sheet.subtitle = c[Token::text2];
    sheet.titleFont = systemFont(18, QFont::DemiBold);
    sheet.subtitleFont = systemFont(13, QFont::Normal);

    LabeledStyle labeled;
    labeled.label = c[Token::ink];
    labeled.hint = c[Token::muted];
    labeled.labelFont = systemFont(13, QFont::Medium);
    labeled.hintFont = systemFont(13, QFont::Normal);

    PreviewStyle preview;
    preview.background = c[Token::bg];
    preview.name = c[Token::ink];
    preview.detail = c[Token::muted];
    preview.icon = c[Token::muted];
    preview.text = c[Token::ink];
    preview.nameFont = systemFont(15, QFont::DemiBold);
    preview.detailFont = systemFont(13, QFont::Normal);
    preview.textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The platform's fixed font comes with its own size; this brings it to the 13 pixels of the
    // detail text.
    preview.textFont.setPixelSize(13);
    preview.button = quietButton(c);

    // Text, outline, live outline and chevron are four colours in a row, so only their position
    // tells them apart. The menu goes in last and must already have its icon colour.
    StatusPillStyle pill{c, c[Token::text2], c[Token::line], c[Token::lineStrong], c[Token::muted],
                         systemFont(11.5, QFont::Normal), menu};

    ProgressBarStyle progress{c[Token::active], c[Token::brandText]};

    // The order has to match the members of Styles. The pairs of one type need the most care,
    // since a swap would compile: the full-size lime button comes before the small one, and the
    // single-line field before the area.
    return Styles{c, paletteFor(c), mark, tile, avatar, spinner,
                  limeButton(c, false), limeButton(c, true), hover,
                  skeleton, page, state, menu, brand,
                  quietButton(c), sheet, labeled, field(c, false), field(c, true),
                  preview, pill, progress};
}

// Works in two passes: each role is first set for all colour groups, then a few are replaced for
// the disabled group.
QPalette paletteFor(const Tokens &c)
{
    QPalette p;
    const auto all = [&p](QPalette::ColorRole role, const QColor &color) {
        // QPalette::All covers the active, inactive and disabled groups, so an inactive window
        // looks like an active one.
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

    // Has to follow the calls above, which also write the disabled group and would overwrite these
    // colours.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c[Token::muted]);
    // A selection in a disabled control loses the brand colour, and its text is muted like the
    // rest of that control.
    p.setColor(QPalette::Disabled, QPalette::Highlight, c[Token::active]);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c[Token::muted]);
    return p;
}
