#pragma once

#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"
#include "views/theme/tokens.h"
#include "views/theme/window_style.h"

#include <QPalette>

//! The colour tokens, palette and shared controls' looks of one appearance. An area's own
//! looks are built apart and reached through `Theme::area<T>()`. Widgets keep a const
//! reference to their style; Theme rebuilds its Styles in place when the appearance
//! changes, so those references stay valid.
struct Styles
{
    Tokens colors;
    QPalette palette;
    MarkStyle mark;
    TileStyle tile;
    AvatarStyle avatar;
    SpinnerStyle spinner;
    PushButtonStyle lime;
    PushButtonStyle limeSmall;
    PushButtonStyle hover;
    SkeletonStyle skeleton;
    PageSkeletonStyle pageSkeleton;
    StateStyle state;
    MenuStyle menu;
    WindowStyle window;
    PushButtonStyle quiet;
    LinkButtonStyle textLink;      //!< bezel-less, in the secondary text colour
    LinkButtonStyle ruledLink;     //!< the same over a rule
    LinkButtonStyle smallLink;     //!< muted and smaller, with room for a symbol before it
    LinkButtonStyle accountLink;   //!< muted, beside the signed-in address
    SheetStyle sheet;
    LabeledStyle labeled;
    FieldStyle input;
    FieldStyle area;
    StatusPillStyle statusPill;
    ProgressBarStyle progress;
    ForecastPillStyle forecastPill;
    //! The release hero's: a half-faded dot for other statuses, 2 above and below the text.
    ForecastPillStyle deliveryForecastPill;

    static Styles build(Appearance appearance);
};

//! A Fusion palette drawn from the tokens.
QPalette paletteFor(const Tokens &tokens);

//! The icons of menus, in ink.
MenuStyle menuStyle(const Tokens &c);
//! The secondary button: an outline on the surface, the hover colour while hovered.
PushButtonStyle quietButton(const Tokens &c);
//! The icon or row button: plain until hovered, pressed or focused from the keyboard,
//! then on the hover colour; its contents margins are its padding.
PushButtonStyle hoverButton(const Tokens &c);
//! A bezel-less text link at \a pixels in \a color, faded while disabled, ringed in
//! the brand text colour from the keyboard.
LinkButtonStyle textLinkStyle(const Tokens &c, qreal pixels, Color::Token color);
