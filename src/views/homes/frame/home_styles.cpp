/*
 * Builds the one table of looks the homes' widgets share: button, link and field styles and the
 * text fonts. The helpers each give a complete base style, and build() then changes single fields
 * of it, so an assignment has to follow the call or copy it refines. Colours are resolved from the
 * tokens of one appearance while building, so another appearance needs another build.
 */
#include "views/homes/frame/home_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

namespace Homes {

using Color::Token;

namespace {

//! The secondary button, smaller, its symbols in ink, and no focus ring.
PushButtonStyle outlined(const Tokens &c)
{
    PushButtonStyle style = quietButton(c);
    style.icon = c[Token::ink];
    // A default QColor is invalid, which is not the same as transparent. A style made from this
    // one that wants a ring has to set the colour again, as verifyOutline does.
    style.focusRing = QColor();
    style.font = Fonts::system(12.5, QFont::Medium);
    style.paddingX = 10;
    style.height = 28;
    style.radius = 7;
    style.iconSize = 11;
    style.spinnerGap = 4;
    return style;
}

PushButtonStyle shapeButton(const Tokens &c, bool tall)
{
    // Whatever is not replaced below comes from outlined(): the 12.5 medium font, the ink symbols
    // and the missing focus ring.
    PushButtonStyle style = outlined(c);
    style.fill = Qt::transparent;
    style.paddingX = tall ? 12 : 10;
    style.height = tall ? 32 : 28;
    style.radius = 8;
    style.iconSize = 12;
    style.spinnerGap = 6;
    return style;
}

PushButtonStyle brand(const Tokens &c, const QFont &font, int padding, int height, qreal radius)
{
    // Starts from the struct's defaults and not from quietButton(), so changes made in outlined()
    // do not reach the brand-filled buttons.
    PushButtonStyle style;
    style.fill = c[Token::brand];
    style.label = c[Token::onBrand];
    style.icon = c[Token::onBrand];
    style.font = font;
    style.paddingX = padding;
    style.height = height;
    style.radius = radius;
    return style;
}

// Only the resting colour varies between the links; under the pointer each of them turns to ink.
LinkButtonStyle homeLink(const Tokens &c, const QFont &font, Token rest)
{
    LinkButtonStyle style;
    style.text = c[rest];
    style.hover = c[Token::ink];
    style.font = font;
    return style;
}

} // namespace

HomeStyles HomeStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    HomeStyles s;
    s.secondary = outlined(c);
    s.secondaryIcon = outlined(c);

    s.draft = outlined(c);
    s.draft.iconSize = 12;
    s.draft.spinnerSize = 14;
    // The slot is as wide as the 14 spinner and wider than the 12 symbol, so the title can stay in
    // place when one replaces the other.
    s.draft.leadingSlot = 14;
    s.draft.spinnerGap = 5;
    s.draft.busyOpacity = 0.5;
    s.draft.spinner.color = c[Token::muted];

    s.shape = shapeButton(c, false);
    s.shapeTall = shapeButton(c, true);

    s.verifyOutline = outlined(c);
    s.verifyOutline.spinnerGap = 5;
    s.verifyOutline.focusRing = c[Token::brand];
    s.verifyOutline.focusWidth = 2;
    // Copied after the outline's own changes, so the ghost shares its gap of 5 and its brand ring
    // of width 2. A change to verifyOutline below this line would not reach it.
    s.verifyGhost = s.verifyOutline;
    s.verifyGhost.fill = Qt::transparent;
    s.verifyGhost.border = Qt::transparent;
    s.verifyPrimary = brand(c, Fonts::system(13, QFont::DemiBold), 12, 28, 7);
    s.verifyPrimary.iconSize = 11;
    s.verifyPrimary.spinnerGap = 5;
    s.verifyPrimary.focusRing = c[Token::brand];

    s.chat = brand(c, Fonts::system(13, QFont::DemiBold), 12, 28, 7);
    s.chat.iconSize = 12;
    s.chat.spinnerGap = 5;
    s.plan = brand(c, Fonts::system(13, QFont::Medium), 12, 32, 8);
    s.plan.iconSize = 12;
    s.plan.pressedOpacity = 0.85;
    // A radius of 12 is half the height of 24, which rounds the ends into a capsule; the two have
    // to change together.
    s.ship = brand(c, Fonts::system(12, QFont::Medium), 10, 24, 12);
    s.ship.iconSize = 11;
    s.ship.spinnerGap = 4;
    s.ship.pressedOpacity = 0.85;

    s.composer = ComposerBoxStyle::build(c);
    // Set after the whole style is assigned, which would otherwise overwrite it.
    s.composer.radius = 8;
    s.send.fill = c[Token::brand];
    s.send.icon = c[Token::onBrand];
    s.send.side = 28;
    s.send.iconSize = 12;
    s.send.radius = 6;
    s.send.disabledOpacity = 0.4;

    s.link = homeLink(c, Fonts::system(12.5), Token::text2);
    s.link.trailingSymbol = QStringLiteral("arrow.right");
    s.contextLink = homeLink(c, Fonts::fixed(12), Token::text2);
    s.contextLink.hoverUnderline = c[Token::ink];
    s.contextLink.padding = QMargins(0, 0, 0, 2);
    s.contextLink.elide = true;
    s.titleLink = homeLink(c, Fonts::system(13.5), Token::ink);
    s.titleLink.hoverUnderline = c[Token::lineStrong];
    s.titleLink.underlineDrop = 2;
    s.titleLink.elide = true;
    s.storyKey = homeLink(c, Fonts::fixed(11.5), Token::muted);
    s.storyKey.padding = QMargins(0, 0, 1, 0);
    s.storyKey.fontUnderline = true;

    s.mark = Fonts::system(11);
    s.pill = Fonts::system(11, QFont::Medium);
    s.caption = Fonts::system(11.5);
    s.captionStrong = Fonts::system(11.5, QFont::DemiBold);
    s.overline = Fonts::system(11.5, QFont::DemiBold, 0.9);
    s.meta = Fonts::system(12);
    s.metaStrong = Fonts::system(12, QFont::Medium);
    s.failure = Fonts::system(12);
    s.sectionHeading = Fonts::system(12, QFont::DemiBold, 0.9);
    s.note = Fonts::system(12.5);
    s.noteStrong = Fonts::system(12.5, QFont::Medium);
    s.body = Fonts::system(13);
    s.bodyStrong = Fonts::system(13, QFont::Medium);
    s.panelTitle = Fonts::system(13, QFont::DemiBold);
    s.itemText = Fonts::system(13.5);
    s.itemTitle = Fonts::system(13.5, QFont::Medium);
    s.itemTitleStrong = Fonts::system(13.5, QFont::DemiBold);
    s.projectDescription = Fonts::system(14);
    s.tileTitle = Fonts::system(15, QFont::DemiBold);
    s.statValue = Fonts::system(17, QFont::DemiBold);
    s.detailTitle = Fonts::system(19, QFont::DemiBold);
    s.figure = Fonts::system(22, QFont::DemiBold);
    s.heroFigure = Fonts::system(24, QFont::DemiBold, -0.5);
    s.heroUnit = Fonts::system(13, QFont::Medium);
    s.projectName = Fonts::system(26, QFont::DemiBold, -0.4);
    s.releaseName = Fonts::system(28, QFont::DemiBold, -0.6);
    s.keySmall = Fonts::fixed(11);
    s.key = Fonts::fixed(11.5);
    s.keyLarge = Fonts::fixed(12);
    s.keyStrong = Fonts::fixed(12);
    // The fixed fonts are asked for by size alone here, so a weight is added to the finished font.
    // This is what sets keyStrong apart from keyLarge, which has the same size of 12.
    s.keyStrong.setWeight(QFont::Medium);
    s.version = Fonts::fixed(13);
    s.versionFigure = Fonts::fixed(22);
    s.versionFigure.setWeight(QFont::DemiBold);
    return s;
}

} // namespace Homes
