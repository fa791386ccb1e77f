#pragma once

#include "views/controls/composer_box.h"
#include "views/controls/square_button.h"
#include "views/theme/control_styles.h"

#include <QFont>

namespace Homes {

//! The looks of the role homes' buttons, links and text, built from the colour tokens of one
//! appearance. Widgets reach them through `Theme::area<HomeStyles>()`.
struct HomeStyles
{
    PushButtonStyle secondary;      //!< outlined on the page colour, 28 high
    PushButtonStyle secondaryIcon;  //!< the same with 11-point symbols 4 from the title
    PushButtonStyle draft;          //!< the same with sparkles, or a spinner while busy, in a 14 slot
    PushButtonStyle shape;          //!< outlined on no fill, sparkles before the title, 28 high
    PushButtonStyle shapeTall;      //!< the same, 32 high
    PushButtonStyle verifyOutline;  //!< the verify pane's actions: outlined, a brand ring
    PushButtonStyle verifyPrimary;  //!< brand-filled, faded while disabled
    PushButtonStyle verifyGhost;    //!< no outline, the hover colour under the pointer
    PushButtonStyle chat;           //!< brand-filled with the message symbol, 28 high
    PushButtonStyle plan;           //!< brand-filled, 32 high
    PushButtonStyle ship;           //!< a brand capsule, 24 high
    SquareButtonStyle send;         //!< the comment composer's send button
    ComposerBoxStyle composer;      //!< the comment and reason fields' boxes, rounded by 8
    LinkButtonStyle link;           //!< muted-dark text and an arrow, ink under the pointer
    LinkButtonStyle contextLink;    //!< monospace, cut at its end, ink and underlined under the pointer
    LinkButtonStyle titleLink;      //!< a story title, cut at its end, underlined under the pointer
    LinkButtonStyle storyKey;       //!< a story key, muted, ink and underlined under the pointer

    // The homes' text, by what it says.
    QFont mark;             //!< a small symbol or tag beside a line, 11
    QFont pill;             //!< the word in a status pill, 11 medium
    QFont caption;          //!< labels above or beside a value, column heads, ages, 11.5
    QFont captionStrong;    //!< a caption that names the current value, 11.5 demibold
    QFont overline;         //!< a spaced capital overline ("NEXT UP"), 11.5 demibold
    QFont meta;             //!< the detail of a line: who, when, how many, 12
    QFont metaStrong;       //!< a meta heading ("Could hold it up"), 12 medium
    QFont failure;          //!< a failure line under what failed, 12
    QFont sectionHeading;   //!< a home's spaced capital section heading, 12 demibold
    QFont note;             //!< a sentence under a title, an empty list's line, a name, 12.5
    QFont noteStrong;       //!< a count or name standing out in a note, 12.5 medium
    QFont body;             //!< running text: a comment, a criterion, a row's title, 13
    QFont bodyStrong;       //!< a name or title leading a line, 13 medium
    QFont panelTitle;       //!< a panel's or card's title, 13 demibold
    QFont itemText;         //!< the text of a question, need or risk, 13.5
    QFont itemTitle;        //!< the title of a need, risk, request or document, 13.5 medium
    QFont itemTitleStrong;  //!< a release's name, the current milestone, 13.5 demibold
    QFont projectDescription; //!< the project's description under its name, 14
    QFont tileTitle;        //!< a pulse tile's or hero card's title, 15 demibold
    QFont statValue;        //!< a figure in the release hero's stat row, 17 demibold
    QFont detailTitle;      //!< the title of an opened story, 19 demibold
    QFont figure;           //!< a big figure (points, phase), 22 demibold
    QFont heroFigure;       //!< the release hero's figures, 24 demibold
    QFont heroUnit;         //!< the unit after a hero figure, 13 medium
    QFont projectName;      //!< the project's name heading its home, 26 demibold
    QFont releaseName;      //!< the next release's name in the hero, 28 demibold
    QFont keySmall;         //!< a story key in a tight row, fixed 11
    QFont key;              //!< a story or case key, fixed 11.5
    QFont keyLarge;         //!< a key or id heading a card, fixed 12
    QFont keyStrong;        //!< a session's story key, fixed 12 medium
    QFont version;          //!< a version beside a title, fixed 13
    QFont versionFigure;    //!< a version shown as a figure, fixed 22 demibold

    static HomeStyles build(Appearance appearance);
};

} // namespace Homes
