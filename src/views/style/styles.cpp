#include "views/style/styles.h"

#include "views/style/fonts.h"

#include <QGuiApplication>

using Color::Token;

namespace {

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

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

} // namespace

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
    brand.heading = Fonts::serif(44, false);
    brand.headingItalic = Fonts::serif(44, true);

    return Styles{c, paletteFor(c), mark, tile, avatar, spinner,
                  limeButton(c, false), limeButton(c, true), hover,
                  skeleton, page, state, menu, brand};
}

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

    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c[Token::muted]);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c[Token::active]);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c[Token::muted]);
    return p;
}
