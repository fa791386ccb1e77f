#pragma once

#include "views/controls/control_styles.h"
#include "views/forms/form_styles.h"
#include "views/previews/preview_style.h"
#include "views/signin/sign_in_styles.h"
#include "views/stories/story_styles.h"
#include "views/theme/tokens.h"
#include "views/theme/window_style.h"

#include <QPalette>

//! The looks of every shared area, built from the colour tokens of one appearance.
//! Widgets keep a const reference to their own area's style; Theme rebuilds its Styles
//! in place when the appearance changes, so those references stay valid.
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
    BrandFonts brand;
    SignInStyle signIn;
    BrandPanelStyle brandPanel;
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
    PreviewStyle preview;
    StatusPillStyle statusPill;
    ProgressBarStyle progress;
    StoryFieldStyle storyField;
    SourceLinkStyle sourceLink;
    StoryLineStyle storyLine;
    StoryCardStyle storyCard;
    ForecastPillStyle forecastPill;
    //! The release hero's: a half-faded dot for other statuses, 2 above and below the text.
    ForecastPillStyle deliveryForecastPill;

    static Styles build(Appearance appearance);
};

//! A Fusion palette drawn from the tokens.
QPalette paletteFor(const Tokens &tokens);

//! The secondary button: an outline on the surface, the hover colour while hovered.
PushButtonStyle quietButton(const Tokens &c);
//! The icon or row button: plain until hovered, pressed or focused from the keyboard,
//! then on the hover colour; its contents margins are its padding.
PushButtonStyle hoverButton(const Tokens &c);
//! A bezel-less text link at \a pixels in \a color, faded while disabled, ringed in
//! the brand text colour from the keyboard.
LinkButtonStyle textLinkStyle(const Tokens &c, qreal pixels, Color::Token color);
