#pragma once

#include "views/controls/composer_box.h"
#include "views/controls/square_button.h"
#include "views/controls/waveform.h"
#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"
#include "views/theme/tokens.h"

#include <QFont>

struct Styles;

// The looks of the project-creation screens: the start composer and the new-project
// form with their small controls.

//! An example prompt's pill.
struct ChipStyle
{
    QFont font;
    QColor text;
    QColor textHover;
    QColor fill;
    QColor border;
    QColor borderHover;
    QColor focusRing;
    int paddingX = 12;
    int paddingY = 5;
};

struct StartComposerStyle
{
    QColor panel;
    QColor border;
    QColor badgeFill;
    QColor badgeIcon;
    QColor title;
    QColor subtitle;
    QColor error;
    QColor nameLabel;
    QColor nameFill;
    QColor nameBorder;
    QColor footer;
    QFont titleFont;
    QFont subtitleFont;
    QFont errorFont;
    QFont nameLabelFont;
    QFont nameFont;
    QFont footerFont;
    int padding = 20;
    int spacing = 16;
    qreal radius = 16;
    int badge = 32;
    int badgeIconSize = 14;
    ComposerBoxStyle box;
    int boxPadding = 12;
    int fieldMinLines = 3;
    int fieldMaxLines = 10;
    int controlsGap = 8;
    int startIconSize = 12;
    int nameHeight = 28;
    int namePaddingX = 8;
    qreal nameRadius = 7;
    LinkButtonStyle link; //!< "Set it up yourself", over a brand bar
    FieldStyle prompt; //!< plain: the box around it is the chrome
    FieldStyle name;
    SquareButtonStyle square; //!< 30 × 30
    SquareButtonStyle lime;
    WaveformStyle recording;
    PushButtonStyle start;
};

//! A role pill of the own-roles toggles.
struct RoleToggleStyle
{
    QFont on;
    QFont off;
    QColor textOn;
    QColor textOff;
    QColor fillOn;
    QColor borderOn;
    QColor borderOff;
    QColor focusRing;
    int paddingX = 11;
    int paddingY = 5;
    int spacing = 6;
};

//! One teammate of the form's team list.
struct TeamRowStyle
{
    QFont name;
    QColor nameColor;
    QFont roles;
    QColor rolesText;
    QColor rolesFill;
    PushButtonStyle remove; //!< the row's "×"
    QColor focusRing;
    int avatar = 24;
    int spacing = 10;
    int paddingX = 12;
    int paddingY = 8;
    int rolesPaddingX = 8;
    int rolesHeight = 22;
    int removeSide = 22;
};

struct NewProjectStyles
{
    StartComposerStyle composer;
    ChipStyle chip;
    RoleToggleStyle toggle;
    TeamRowStyle teamRow;
    //! The form's team box and its "Add a teammate" menu button.
    QColor teamLine;
    QColor error;
    QFont errorFont;
    PushButtonStyle add;

    //! Built on the shared styles: the Start button follows the lime one.
    static NewProjectStyles build(const Styles &styles);
};
