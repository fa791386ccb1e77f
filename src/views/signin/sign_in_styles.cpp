/*
 * Turns the colour tokens of one appearance into the sign-in area's finished looks. build() makes
 * the tokens once and passes them to one function for the form and one for the brand panel. Both
 * start from the default measures in their struct, some of which feed the fonts, and fill in
 * colours and fonts on top.
 */
#include "views/signin/sign_in_styles.h"

#include "views/theme/fonts.h"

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
    // The width is the same with and without focus, so focus changes only the outline's colour and
    // the field's content does not shift; the form draws the ring.
    s.input.focusOutlineWidth = s.input.outlineWidth;
    // Bezel-less links, a few pixels clear of their focus ring on either side.
    s.forgotLink.text = c[Token::muted];
    s.forgotLink.focusRing = s.input.focusOutline;
    s.forgotLink.font = Fonts::system(12.5, QFont::Normal);
    s.forgotLink.padding = QMargins(4, 0, 4, 0);
    s.forgotLink.focusPolicy = Qt::TabFocus;
    // Copied once forgotLink is complete, so that its ring and focus policy carry over; the lines
    // below replace what differs.
    s.signUpLink = s.forgotLink;
    s.signUpLink.text = c[Token::ink];
    s.signUpLink.underline = c[Token::brand];
    s.signUpLink.font = Fonts::system(13.5, QFont::Medium);
    // The 4 at the bottom equals underlineDrop plus underlineHeight, 2 + 2.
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
    // Fully clear at the rim, so the glow fades out without a visible edge.
    s.glowEdge = faded(c[Token::brand], 0);
    s.rule = c[Token::line];
    s.ink = c[Token::ink];
    s.text2 = c[Token::text2];
    s.muted = c[Token::muted];
    s.brand = c[Token::brand];
    s.onBrand = c[Token::onBrand];
    s.kicker = Fonts::fixed(12, s.kickerSpacing);
    // The tracking is a fraction of the size: -0.03 of 64 gives -1.92 pixels between letters, the
    // same for the upright and the italic line.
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

} // namespace

SignInStyles SignInStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    BrandFonts brand;
    // These have a fixed size of 44, independent of the panel's headlineSize.
    brand.heading = Fonts::serif(44, false);
    brand.headingItalic = Fonts::serif(44, true);
    return SignInStyles{signInStyle(c), brandPanelStyle(c), brand};
}
