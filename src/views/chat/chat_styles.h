#pragma once

#include "views/controls/composer_box.h"
#include "views/controls/square_button.h"
#include "views/controls/waveform.h"
#include "views/markdown/markdown_styles.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>

// The looks of the chat's own controls, built from the colour tokens of one appearance.

//! An answer choice: its wrapped text on a rounded outline that fills while hovered.
struct PillStyle
{
    QFont font;
    QColor text;
    QColor textHover;
    QColor fillHover;
    QColor border;
    QColor borderHover;
    QColor focusRing;
    int paddingX = 12;
    int paddingY = 5;
    qreal radius = 14;
    int spacing = 6; //!< between pills and between their lines

    static PillStyle build(Appearance appearance);
};

//! A file attached to the user's message: its icon, name and size on the bubble's colour.
struct AttachmentChipStyle
{
    QFont font;
    QColor text;
    QColor muted;
    QColor fill;
    int iconSize = 12;
    int spacing = 8;
    int paddingX = 12;
    int paddingY = 8;
    qreal radius = 12;     //!< every corner but the bottom right
    qreal tailRadius = 4;  //!< the bottom right

    static AttachmentChipStyle build(Appearance appearance);
};

//! The bottom of the chat: the error line, the pending files and the input box.
struct ComposerStyle
{
    QFont errorFont;
    QColor error;
    ComposerBoxStyle box;
    qreal fieldLineSpacing = 3;
    int fieldMinLines = 2;
    int fieldMaxLines = 8;
    int fieldMinHeight = 44;
    int fieldTop = 2;
    QMargins boxPadding{12, 10, 10, 10};
    int boxSpacing = 8;
    int buttonSpacing = 4;
    int rowSpacing = 6;
    int margin = 12;
    // a pending file
    QFont chipFont;
    QColor chipText;
    QColor chipIcon;
    QColor chipFill;
    int chipHeight = 26;
    int chipSpacing = 6;
    int chipPaddingLeft = 9;
    int chipPaddingRight = 5;
    qreal chipRadius = 7;
    int chipIconSize = 11;
    SquareButtonStyle chipRemove;
    SquareButtonStyle square;
    SquareButtonStyle lime;
    SquareButtonStyle send;
    WaveformStyle waveform;
};

//! One message: the user's bubble or the agent's reply with its steps and progress.
struct MessageStyle
{
    QFont bubbleFont;
    QColor bubbleText;
    QColor bubbleFill;
    qreal bubbleLineSpacing = 4;
    QMargins bubblePadding{14, 10, 14, 10};
    qreal bubbleRadius = 16;
    qreal bubbleTail = 4; //!< the bottom right corner
    int userIndent = 40;
    int userSpacing = 6;
    int replySpacing = 10;
    QFont stepFont;
    QColor stepColor;
    int stepCheckSize = 11;
    int stepGap = 6;
    int stepSpacing = 4;
    int stepMaxLines = 2;
    QFont thinkingFont;
    QColor muted;
    int thinkingSpinner = 14;
    int thinkingSpacing = 8;
    QColor caret;
    QSize caretSize{7, 15};
    int caretTop = 4;
    int caretBlinkMs = 500;
};

//! The documents a reply wrote, one row each with its path, version and status.
struct DraftsCardStyle
{
    QColor border;
    qreal radius = 12;
    int padding = 4;
    QFont title;
    QColor titleColor;
    QFont version;
    QColor versionColor;
    QFont status;
    QColor statusColor;
    QColor markdownIcon;
    QColor icon;
    QColor hover;
    QColor focusRing;
    int iconSize = 12;
    int spacing = 8;
    int minGap = 6;
    int wideHeight = 30;
    int narrowPaddingY = 6;
    int narrowLineGap = 2;
    int paddingX = 8;
    qreal rowRadius = 8;
};

//! The card that follows one attached file from reading to filed.
struct UploadCardStyle
{
    QFont font;          //!< reading and removed lines
    QColor muted;
    QFont filedFont;
    QColor ink;
    QColor text2;
    QFont location;
    QColor check;
    int checkSize = 11;
    int filedSpacing = 6;
    int linkIndent = 19;
    int linkSpacing = 14;
    QFont link;
    // asking
    QColor fill;
    QColor border;
    qreal radius = 12;
    int padding = 14;
    int spacing = 8;
    QFont summary;
    QFont question;
    QFont optionLabel;
    QFont suggested;
    QFont hint;
    QColor brandSoft;
    QColor brandText;
    int optionPaddingX = 12;
    int optionPaddingY = 8;
    int optionSpacing = 10;
    qreal optionRadius = 8;
    int radioSize = 15;
    int radioDot = 7;
    qreal radioStroke = 1.5;
    QFont menuFont;
    int menuHeight = 28;
    int spinnerSize = 13;
};

//! The panel: header, list, placeholder, intro and the drop highlight.
struct ChatPanelStyle
{
    QColor background;
    QColor line;
    QFont title;
    QColor titleColor;
    QFont subtitle;
    QColor muted;
    int headerHeight = 40;
    int headerLeft = 16;
    int headerRight = 6;
    int headerSpacing = 6;
    int hideSize = 28;
    int hideIcon = 13;
    QMargins listPadding{16, 20, 16, 24};
    int rowSpacing = 20;
    QFont intro;
    // the loading placeholder
    QSize bubbleSkeleton{190, 38};
    qreal bubbleSkeletonRadius = 14;
    int skeletonLine = 11;
    int skeletonShortLine = 170;
    qreal skeletonLineRadius = 6;
    int skeletonSpacing = 18;
    int skeletonLineSpacing = 9;
    // the drop highlight
    QColor dropFill;
    QColor dropBorder;
    QFont dropFont;
    QColor dropText;
    int dropInset = 8;
    qreal dropRadius = 12;
    qreal dropBorderWidth = 2;
    qreal dropDash = 6;
    qreal dropGap = 4;
};

//! Every look of the chat panel for one appearance.
struct ChatStyles
{
    Tokens colors;
    ChatPanelStyle panel;
    MessageStyle message;
    ComposerStyle composer;
    DraftsCardStyle drafts;
    UploadCardStyle upload;
    PillStyle pill;
    AttachmentChipStyle chip;
    MarkdownStyles markdown;
    SpinnerStyle spinner;        //!< muted
    SpinnerStyle onBrandSpinner; //!< on a brand fill
    SkeletonStyle skeleton;
    PushButtonStyle hover;           //!< the header's hide button
    PushButtonStyle link;            //!< "Open", "Move", "Undo"
    PushButtonStyle put;         //!< "Put it there"
    PushButtonStyle menuButton;  //!< "Another folder"

    static ChatStyles build(Appearance appearance);
};
