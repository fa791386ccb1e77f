/*
 * Derives the looks of the start composer and the new-project form from the shared styles: colours
 * come from the tokens, fonts and some sizes are set here. Measures not assigned keep the defaults
 * of their struct. Where a shared style is the base, it is copied whole and then adjusted, so
 * later changes to it still reach the fields not overridden. Some assignments read values set
 * further up, so their order matters.
 */
#include "views/new_project/new_project_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::Token;

NewProjectStyles NewProjectStyles::build(const Styles &styles)
{
    const Tokens &c = styles.colors;
    NewProjectStyles s;
    // References into s: what is written through them ends up in the returned value.
    StartComposerStyle &k = s.composer;
    k.panel = c[Token::panel];
    k.border = c[Token::lineStrong];
    k.badgeFill = c[Token::brandSoft];
    k.badgeIcon = c[Token::brandText];
    k.title = c[Token::ink];
    k.subtitle = c[Token::text2];
    // Has to be built before k.prompt below, which is taken from its field().
    k.box = ComposerBoxStyle::build(c);
    k.error = c[Token::stRed];
    k.nameLabel = c[Token::text2];
    k.nameFill = c[Token::bg];
    k.nameBorder = c[Token::line];
    k.footer = c[Token::muted];
    k.titleFont = Fonts::system(15, QFont::DemiBold);
    k.subtitleFont = Fonts::system(12.5);
    k.errorFont = Fonts::system(12.5);
    k.nameLabelFont = Fonts::system(12.5);
    k.nameFont = Fonts::system(13);
    k.footerFont = Fonts::system(12.5);
    k.link.text = c[Token::ink];
    k.link.underline = c[Token::brand];
    // Reuses the badge icon's colour, so badgeIcon must be assigned earlier.
    k.link.focusRing = k.badgeIcon;
    k.link.font = Fonts::system(12.5, QFont::Medium);
    // The 5 at the bottom equals underlineDrop plus underlineHeight, 3 + 2; change the three
    // together.
    k.link.padding = QMargins(0, 0, 0, 5);
    k.link.underlineBelowLine = true;
    k.link.underlineDrop = 3;
    k.link.underlineHeight = 2;
    k.link.focusWidth = 2;
    k.link.focusRadius = 3;
    k.prompt = k.box.field();
    k.prompt.lineSpacing = 3;
    // Copied first, as a later copy would wipe out the adjustments that follow.
    k.name = styles.input;
    k.name.outline = c[Token::line];
    // The same colour as the unfocused outline, so focus does not recolour the field's border.
    k.name.focusOutline = c[Token::line];
    k.name.focusOutlineWidth = 1;
    k.name.font = k.nameFont;
    // Padding, height and radius come from the struct's defaults, 8, 28 and 7, so they are changed
    // in the header.
    k.name.padding = {k.namePaddingX, 0, k.namePaddingX, 0};
    k.name.height = k.nameHeight;
    k.name.radius = k.nameRadius;
    k.square = SquareButtonStyle::plain(c);
    k.square.side = 30;
    k.lime = SquareButtonStyle::lime(c);
    // Tied to the plain button, so both stay the same size, 30.
    k.lime.side = k.square.side;
    k.recording = WaveformStyle::build(c);
    k.recording.minHeight = 66;
    k.recording.timeFont = Fonts::fixed(12.5);
    // Follows the shared lime button except for the icon size, 12 by default.
    k.start = styles.lime;
    k.start.iconSize = k.startIconSize;

    ChipStyle &chip = s.chip;
    chip.font = Fonts::system(12.5);
    chip.text = c[Token::text2];
    chip.textHover = c[Token::ink];
    chip.fill = c[Token::bg];
    chip.border = c[Token::line];
    chip.borderHover = c[Token::lineStrong];
    chip.focusRing = c[Token::brandText];

    RoleToggleStyle &t = s.toggle;
    // The picked label is heavier than the unpicked one, so its text width can differ between the
    // two states.
    t.on = Fonts::system(12.5, QFont::Medium);
    t.off = Fonts::system(12.5);
    t.textOn = c[Token::brandText];
    t.textOff = c[Token::text2];
    t.fillOn = c[Token::brandSoft];
    t.borderOn = Color::faded(c[Token::brandText], 0.6);
    t.borderOff = c[Token::lineStrong];
    t.focusRing = c[Token::brandText];

    TeamRowStyle &row = s.teamRow;
    row.name = Fonts::system(13);
    row.nameColor = c[Token::ink];
    row.roles = Fonts::system(12, QFont::Medium);
    row.rolesText = c[Token::brandText];
    row.rolesFill = c[Token::brandSoft];
    // Starts as the shared hover button; only the icon's colour and size are its own.
    row.remove = hoverButton(c);
    row.remove.icon = c[Token::muted];
    row.remove.iconSize = 10;
    row.focusRing = c[Token::brandText];

    s.teamLine = c[Token::line];
    s.error = c[Token::stRed];
    s.errorFont = Fonts::system(13);
    // Starts as the quiet button, then gets its own fill, font and measures; the remaining fields
    // follow the shared style.
    s.add = styles.quiet;
    s.add.fill = Qt::transparent;
    s.add.font = Fonts::system(13, QFont::Medium);
    s.add.paddingX = 12;
    s.add.height = 30;
    s.add.radius = 8;
    return s;
}
