/*
 * Fills the chat's style structs with the colours and fonts of one appearance. ChatStyles::build()
 * starts from copies of the shared styles, adds the results of the smaller builders and then
 * overwrites the fields in which the chat differs. Fields not assigned here keep the value of the
 * copied style or of the struct itself. Colours are looked up during the build, so another
 * appearance needs another build.
 */
#include "views/chat/chat_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::Token;

PillStyle PillStyle::build(Appearance appearance)
{
    const Tokens colors(appearance);
    PillStyle style;
    style.font = Fonts::system(12.5);
    style.text = colors[Color::Token::text2];
    style.textHover = colors[Color::Token::ink];
    style.fillHover = colors[Color::Token::hover];
    style.border = colors[Color::Token::lineStrong];
    style.borderHover = colors[Color::Token::muted];
    style.focusRing = colors[Color::Token::brandText];
    return style;
}

// The fill is the same token as the message bubble's fill in ChatStyles::build(), so changing one
// alone makes the chip stand out from the bubble.
AttachmentChipStyle AttachmentChipStyle::build(Appearance appearance)
{
    const Tokens colors(appearance);
    AttachmentChipStyle style;
    style.font = Fonts::system(13);
    style.text = colors[Color::Token::ink];
    style.muted = colors[Color::Token::muted];
    style.fill = colors[Color::Token::active];
    return style;
}

ChatStyles ChatStyles::build(Appearance appearance)
{
    const Styles shared = Styles::build(appearance);
    // Refers into shared, so it is good only until this function returns.
    const Tokens &c = shared.colors;
    // The values go in by position, so their order has to follow the members of ChatStyles. The
    // spinner and the hover style are each passed twice, which gives separate copies: recolouring
    // s.onBrandSpinner below leaves the other spinner as shared.
    ChatStyles s{c,
                 {},
                 {},
                 {},
                 {},
                 {},
                 PillStyle::build(appearance),
                 AttachmentChipStyle::build(appearance),
                 MarkdownStyles::build(appearance),
                 shared.spinner,
                 shared.spinner,
                 shared.skeleton,
                 shared.hover,
                 shared.hover,
                 shared.limeSmall,
                 {}};
    s.onBrandSpinner.color = c[Token::onBrand];
    s.link.label = c[Token::text2];
    s.link.font = Fonts::system(12.5);
    s.hover.iconSize = 13;
    // Keyboard focus shows the ring the chat's other buttons draw, not the faint hover fill.
    for (PushButtonStyle *quiet : {&s.hover, &s.link}) {
        quiet->focusRing = c[Token::brandText];
        quiet->hoverOnFocus = false;
    }

    // A reference, like panel, message and the others below: the assignments land in s itself,
    // while a plain copy would lose them.
    PushButtonStyle &menu = s.menuButton;
    menu.fill = Qt::transparent;
    menu.label = c[Token::text2];
    menu.focusRing = c[Token::brandText];
    menu.font = Fonts::system(12.5);
    menu.paddingX = 0;
    menu.height = 28;
    menu.iconSize = 9;
    menu.spinnerGap = 4;
    // At 1 the button is not dimmed while pressed.
    menu.pressedOpacity = 1;

    ChatPanelStyle &panel = s.panel;
    panel.background = c[Token::side];
    panel.line = c[Token::line];
    panel.title = Fonts::system(13, QFont::DemiBold);
    panel.titleColor = c[Token::ink];
    panel.subtitle = Fonts::system(12.5);
    panel.muted = c[Token::muted];
    panel.intro = Fonts::system(13.5);
    panel.dropFill = Color::faded(c[Token::brandSoft], 0.85);
    panel.dropBorder = c[Token::brandText];
    panel.dropFont = Fonts::system(14, QFont::DemiBold);
    panel.dropText = c[Token::ink];

    MessageStyle &message = s.message;
    message.bubbleFont = Fonts::system(14);
    message.bubbleText = c[Token::ink];
    message.bubbleFill = c[Token::active];
    message.stepFont = Fonts::system(12.5);
    message.stepColor = c[Token::muted];
    message.thinkingFont = Fonts::system(13);
    message.muted = c[Token::muted];
    message.caret = c[Token::brand];

    ComposerStyle &composer = s.composer;
    composer.errorFont = Fonts::system(12.5);
    composer.error = c[Token::stRed];
    composer.box = ComposerBoxStyle::build(c);
    composer.chipFont = Fonts::system(12.5);
    composer.chipText = c[Token::ink];
    composer.chipIcon = c[Token::muted];
    composer.chipFill = c[Token::active];
    composer.square = SquareButtonStyle::plain(c);
    // Copied once square is complete, then made smaller. The three changes stay in chipRemove, and
    // a later change to square would not reach it.
    composer.chipRemove = composer.square;
    composer.chipRemove.side = 14;
    composer.chipRemove.iconSize = 9;
    composer.chipRemove.radius = 4;
    composer.lime = SquareButtonStyle::lime(c);
    // Also a copy, so only send gets the disabled opacity and lime keeps its own.
    composer.send = composer.lime;
    composer.send.disabledOpacity = 0.4;
    composer.waveform = WaveformStyle::build(c);

    DraftsCardStyle &drafts = s.drafts;
    drafts.border = c[Token::lineStrong];
    drafts.title = Fonts::fixed(12.5);
    drafts.titleColor = c[Token::ink];
    drafts.version = Fonts::fixed(12);
    drafts.versionColor = c[Token::stAmber];
    drafts.status = Fonts::system(11);
    drafts.statusColor = c[Token::muted];
    drafts.markdownIcon = c[Token::stBlue];
    drafts.icon = c[Token::muted];
    drafts.hover = c[Token::hover];
    drafts.focusRing = c[Token::brandText];

    UploadCardStyle &upload = s.upload;
    upload.font = Fonts::system(13);
    upload.muted = c[Token::muted];
    upload.filedFont = Fonts::system(13.5);
    upload.ink = c[Token::ink];
    upload.text2 = c[Token::text2];
    upload.location = Fonts::fixed(12.5);
    upload.check = c[Token::stGreen];
    upload.link = Fonts::system(12.5);
    upload.fill = c[Token::panel];
    upload.border = c[Token::lineStrong];
    upload.summary = Fonts::system(13.5);
    upload.question = Fonts::system(13);
    upload.optionLabel = Fonts::fixed(13);
    // The weight is set on the stored font, so it has to come after the assignment above, which
    // replaces the whole font.
    upload.optionLabel.setWeight(QFont::Medium);
    upload.suggested = Fonts::system(12);
    upload.hint = Fonts::system(12);
    upload.brandSoft = c[Token::brandSoft];
    upload.brandText = c[Token::brandText];
    upload.menuFont = Fonts::system(12.5);
    return s;
}
