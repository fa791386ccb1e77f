#pragma once

#include "views/controls/control_styles.h"
#include "views/controls/square_button.h"

//! The looks of the role homes' buttons and links, built from the colour tokens of one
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
    LinkButtonStyle link;           //!< muted-dark text and an arrow, ink under the pointer
    LinkButtonStyle contextLink;    //!< monospace, cut at its end, ink and underlined under the pointer
    LinkButtonStyle titleLink;      //!< a story title, cut at its end, underlined under the pointer
    LinkButtonStyle storyKey;       //!< a story key, muted, ink and underlined under the pointer

    static HomeStyles build(Appearance appearance);
};
