/*
 * Derives the looks of the connector views from the application's styles. build() starts from the
 * shared button and field styles and then overrides sizes, fonts and colours for this sheet. The
 * result is a value holding its own copies of the tokens and styles.
 */
#include "views/connectors/connector_style.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::Token;

ConnectorStyle ConnectorStyle::build(const Styles &styles)
{
    const Tokens &c = styles.colors;
    // The values follow the order in which the struct declares its members: colours, spinner, then
    // small, lime, remove, textButton, quiet and field. A member added or moved among these shifts
    // the rest, and neighbours of the same type would swap without an error.
    ConnectorStyle style{c, {}, styles.quiet, styles.limeSmall, {}, {}, styles.quiet, styles.input};
    // Must be set before style.small.spinner copies it below, or that copy would miss the muted
    // colour.
    style.mutedSpinner.color = c[Token::muted];
    style.lime.spinnerSize = 11;
    style.lime.spinnerGap = 5;

    // A default QColor is invalid, which clears the hover colour taken over from the quiet style.
    style.small.hover = QColor();
    style.small.font = Fonts::system(12.5, QFont::Medium);
    style.small.paddingX = 10;
    style.small.height = 28;
    style.small.radius = 7;
    style.small.busyOpacity = 1;
    style.small.spinnerSize = 11;
    style.small.spinnerGap = 5;
    style.small.spinner = style.mutedSpinner;

    const QColor white = Color::rgb(0xFFFFFF);
    style.remove.fill = c[Token::stRed];
    style.remove.label = white;
    style.remove.focusRing = c[Token::brandText];
    style.remove.font = Fonts::system(12.5, QFont::DemiBold);
    style.remove.paddingX = 10;
    style.remove.height = 28;
    style.remove.radius = 7;
    style.remove.spinnerSize = 11;
    style.remove.spinnerGap = 5;
    // The spinner takes the label's white, so it stands out on the red fill.
    style.remove.spinner.color = white;

    style.textButton.fill = Qt::transparent;
    style.textButton.label = c[Token::muted];
    style.textButton.focusRing = c[Token::brandText];
    style.textButton.focusWidth = 1;
    style.textButton.font = Fonts::system(12.5);
    style.textButton.paddingX = 2;
    style.textButton.height = 24;
    style.textButton.radius = 4;
    style.textButton.pressedOpacity = 1;

    style.field.font = Fonts::system(13);
    style.field.padding = QMargins(10, 0, 10, 0);
    style.field.height = 32;
    style.field.radius = 7;
    style.field.focusOutlineWidth = 1;

    style.title = Fonts::system(16, QFont::DemiBold);
    style.intro = Fonts::system(13);
    style.heading = Fonts::system(13, QFont::DemiBold);
    style.caption = Fonts::system(12, QFont::DemiBold);
    style.rowTitle = Fonts::system(13.5, QFont::Medium);
    style.cardTitle = Fonts::system(13, QFont::Medium);
    style.note = Fonts::system(12.5);
    style.detail = Fonts::system(12);
    style.hint = Fonts::system(11.5);
    style.choice = Fonts::system(12.5);
    return style;
}
