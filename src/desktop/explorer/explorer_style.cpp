/*
 * Turns the theme's colours and skeleton into one ExplorerStyle of button looks and fonts for the
 * explorer. The build copies values between its own fields as it goes, so a field has to be set
 * before the line that reads it.
 */
#include "desktop/explorer/explorer_style.h"

#include "views/theme/styles.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal spacing = 0)
{
    QFont font = QGuiApplication::font();
    // Pixel sizes are whole numbers, so halves round up: 12.5 gives 13 and 13.5 gives 14.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    // Zero keeps whatever letter spacing the application font already has.
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QFont mono(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    // Starts from the system's fixed-width font, so the application font's settings don't carry
    // over.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

} // namespace

ExplorerStyle ExplorerStyle::build(const Styles &styles)
{
    const Tokens &c = styles.colors;
    ExplorerStyle style{c, hoverButton(c), hoverButton(c), styles.skeleton};
    // Set first, because both buttons copy it below.
    style.focusRing = c[Color::Token::brandText];
    style.iconButton.label = c[Color::Token::muted];
    style.iconButton.radius = 6;
    style.iconButton.iconSize = style.buttonSymbol;
    // Keyboard focus shows the ring the other painted buttons draw, not a faint fill;
    // the toast's Undo too.
    style.iconButton.focusRing = style.focusRing;
    style.iconButton.hoverOnFocus = false;
    style.undoButton.label = c[Color::Token::brandText];
    style.undoButton.radius = 6;
    style.undoButton.focusRing = style.focusRing;
    style.undoButton.hoverOnFocus = false;
    style.title = font(11, QFont::DemiBold, 0.8);
    style.root = font(11, QFont::Bold, 0.6);
    style.name = font(13.5);
    style.badge = mono(11, QFont::DemiBold);
    style.more = font(12.5);
    style.toast = font(12.5);
    style.undo = font(12.5, QFont::DemiBold);
    // Needs the undo font assigned just above; earlier it would copy a default font.
    style.undoButton.font = style.undo;
    style.timelineFile = font(12);
    style.label = mono(12.5);
    style.note = font(12.5);
    style.day = font(12);
    return style;
}
