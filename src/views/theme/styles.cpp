#include "views/theme/styles.h"

#include "views/theme/fonts.h"

#include <QFontDatabase>

using Color::faded;
using Color::Token;

namespace {

SignInStyle signInStyle(const Tokens &c)
{
    SignInStyle s;
    s.background = c[Token::bg];
    s.rule = c[Token::line];
    s.ink = c[Token::ink];
    s.text2 = c[Token::text2];
    s.muted = c[Token::muted];
    s.brand = c[Token::brand];
    s.onBrand = c[Token::onBrand];
    s.focusRing = faded(c[Token::muted], 0.25);
    s.errorFill = faded(c[Token::stRed], 0.10);
    s.errorBorder = faded(c[Token::stRed], 0.30);
    s.wordmark = Fonts::system(16, QFont::DemiBold, s.wordmarkSpacing);
    s.kicker = Fonts::fixed(11.5, 0.7);
    s.title = Fonts::system(30, QFont::DemiBold, -0.9);
    s.subtitle = Fonts::system(14.5, QFont::Normal);
    s.label = Fonts::system(13, QFont::Medium);
    s.error = Fonts::system(13, QFont::Normal);
    s.signUp = Fonts::system(13.5, QFont::Normal);
    s.input.text = c[Token::ink];
    s.input.fill = c[Token::bg];
    s.input.outline = c[Token::lineStrong];
    s.input.focusOutline = c[Token::muted];
    s.input.placeholder = c[Token::muted];
    s.input.font = Fonts::system(14, QFont::Normal);
    s.input.padding = QMargins(10, 0, 10, 0);
    s.input.height = 44;
    s.input.focusOutlineWidth = s.input.outlineWidth;
    // Bezel-less links, a few pixels clear of their focus ring on either side.
    s.forgotLink.text = c[Token::muted];
    s.forgotLink.focusRing = s.input.focusOutline;
    s.forgotLink.font = Fonts::system(12.5, QFont::Normal);
    s.forgotLink.padding = QMargins(4, 0, 4, 0);
    s.forgotLink.focusPolicy = Qt::TabFocus;
    s.signUpLink = s.forgotLink;
    s.signUpLink.text = c[Token::ink];
    s.signUpLink.underline = c[Token::brand];
    s.signUpLink.font = Fonts::system(13.5, QFont::Medium);
    s.signUpLink.padding = QMargins(4, 0, 4, 4);
    s.signUpLink.underlineBelowLine = true;
    s.signUpLink.underlineDrop = 2;
    s.signUpLink.underlineHeight = 2;
    s.submit.fill = c[Token::brand];
    s.submit.label = c[Token::onBrand];
    s.submit.focusRing = c[Token::onBrand];
    s.submit.font = Fonts::system(14, QFont::Medium);
    s.submit.height = 44;
    s.submit.pressedOpacity = 1;
    s.submit.disabledOpacity = 0.5;
    s.submit.busyOpacity = 1;
    s.submit.spinnerSize = 14;
    s.submit.spinner.color = c[Token::onBrand];
    return s;
}

BrandPanelStyle brandPanelStyle(const Tokens &c)
{
    BrandPanelStyle s;
    s.fill = c[Token::side];
    s.grid = faded(c[Token::line], 0.6);
    s.glowCentre = faded(c[Token::brand], 0.28);
    s.glowMiddle = faded(c[Token::brand], 0.10);
    s.glowEdge = faded(c[Token::brand], 0);
    s.rule = c[Token::line];
    s.ink = c[Token::ink];
    s.text2 = c[Token::text2];
    s.muted = c[Token::muted];
    s.brand = c[Token::brand];
    s.onBrand = c[Token::onBrand];
    s.kicker = Fonts::fixed(12, s.kickerSpacing);
    const qreal tracking = s.headlineTracking * s.headlineSize;
    s.headline = Fonts::serif(s.headlineSize, false);
    s.headline.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    s.headlineItalic = Fonts::serif(s.headlineSize, true);
    s.headlineItalic.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    s.number = Fonts::fixed(11);
    s.stepTitle = Fonts::system(15, QFont::DemiBold);
    s.stepText = Fonts::system(13.5, QFont::Normal);
    s.footer = Fonts::fixed(12);
    return s;
}

WindowStyle windowStyle(const Tokens &c)
{
    WindowStyle s;
    s.close = Color::rgb(0xFF5F57);
    s.minimise = Color::rgb(0xFEBC2E);
    s.zoom = Color::rgb(0x28C840);
    s.glyph = faded(Color::rgb(0x000000), 0.55);
    s.inactive = c[Token::lineStrong];
    s.rim = faded(Color::rgb(0x000000), 0.12);
    return s;
}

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
    style.spinner.color = c[Token::onBrand];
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
    style.font = Fonts::system(multiLine ? 14 : 15.5, QFont::Normal);
    style.padding = multiLine ? QMargins(12, 10, 12, 10) : QMargins(14, 0, 14, 0);
    style.height = multiLine ? 78 : 46;
    style.lineSpacing = multiLine ? 3 : 0;
    return style;
}

StoryFieldStyle storyFieldStyle(const Tokens &c, const MenuStyle &menu)
{
    StoryFieldStyle style;
    style.caption = c[Token::muted];
    style.text = c[Token::ink];
    style.outline = c[Token::line];
    style.focusOutline = c[Token::muted];
    style.invalidOutline = c[Token::stRed];
    style.chevron = c[Token::muted];
    style.placeholder = c[Token::muted];
    style.captionFont = Fonts::system(10.5, QFont::Medium, 0.5);
    style.captionFont.setCapitalization(QFont::AllUppercase);
    style.font = Fonts::system(13, QFont::Normal);
    style.numberFont = style.font;
    style.menu = menu;
    return style;
}

StoryCardStyle storyCardStyle(const Tokens &c)
{
    StoryCardStyle style;
    style.fill = c[Token::panel];
    style.border = c[Token::line];
    style.key = c[Token::ink];
    style.note = c[Token::stAmber];
    style.muted = c[Token::muted];
    style.badge = c[Token::text2];
    style.failure = c[Token::stRed];
    style.keyFont = Fonts::fixed(12.5);
    style.keyFont.setWeight(QFont::Medium);
    style.noteFont = Fonts::system(12, QFont::Normal);
    style.smallFont = style.noteFont;
    style.pctFont = Fonts::system(12.5, QFont::Normal);
    style.badgeFont = Fonts::system(11.5, QFont::Normal);
    return style;
}

} // namespace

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
    style.hoverOnFocus = true;
    style.focusPolicy = Qt::TabFocus;
    style.cursor = Qt::ArrowCursor;
    style.iconSize = 16;
    return style;
}

LinkButtonStyle textLinkStyle(const Tokens &c, qreal pixels, Token color)
{
    LinkButtonStyle style;
    style.text = c[color];
    style.focusRing = c[Token::brandText];
    style.font = Fonts::system(pixels);
    style.padding = QMargins(2, 1, 2, 4);
    style.underlineDrop = 3;
    style.symbolSize = 0;
    style.symbolGap = 7;
    style.disabledOpacity = 0.45;
    return style;
}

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

    MenuStyle menu;
    menu.icon = c[Token::ink];

    BrandFonts brand;
    brand.heading = Fonts::serif(44, false);
    brand.headingItalic = Fonts::serif(44, true);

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

    PreviewStyle preview;
    preview.background = c[Token::bg];
    preview.name = c[Token::ink];
    preview.detail = c[Token::muted];
    preview.icon = c[Token::muted];
    preview.text = c[Token::ink];
    preview.nameFont = Fonts::system(15, QFont::DemiBold);
    preview.detailFont = Fonts::system(13, QFont::Normal);
    preview.textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    preview.textFont.setPixelSize(13);
    preview.button = quietButton(c);

    StatusPillStyle pill{c, c[Token::text2], c[Token::line], c[Token::lineStrong], c[Token::muted],
                         Fonts::system(11.5, QFont::Normal), menu};

    ProgressBarStyle progress{c[Token::active], c[Token::brandText]};

    ForecastPillStyle forecast{c, c[Token::line], c[Token::muted], Fonts::system(11.5, QFont::Normal)};
    ForecastPillStyle deliveryForecast = forecast;
    deliveryForecast.height = 19; // the 11.5 text with 2 above and below
    deliveryForecast.otherDotOpacity = 0.5;

    SourceLinkStyle link{c[Token::muted], c[Token::ink], Fonts::system(12, QFont::Normal)};

    StoryLineStyle line{c[Token::muted], c[Token::ink], c[Token::brandText], c[Token::muted],
                        Fonts::fixed(12), Fonts::system(13, QFont::Normal), Fonts::fixed(12)};

    LinkButtonStyle ruled = textLinkStyle(c, 13.5, Token::text2);
    ruled.underline = c[Token::lineStrong];

    return Styles{c, paletteFor(c), mark, tile, avatar, spinner,
                  limeButton(c, false), limeButton(c, true), hover,
                  skeleton, page, state, menu, brand,
                  signInStyle(c), brandPanelStyle(c), windowStyle(c),
                  quietButton(c), textLinkStyle(c, 13.5, Token::text2), ruled, textLinkStyle(c, 12, Token::muted),
                  textLinkStyle(c, 12.5, Token::muted), sheet, labeled, field(c, false), field(c, true),
                  preview, pill, progress, storyFieldStyle(c, menu), link, line, storyCardStyle(c), forecast,
                  deliveryForecast};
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
