#pragma once

#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointF>
#include <QRectF>

// The looks of the shared controls, built from the colour tokens of one appearance.

struct MarkStyle
{
    QColor fill;
    QColor stroke;
    // The mark is drawn on a grid of this many units per side.
    qreal grid = 28;
    qreal radius = 8;
    qreal lineWidth = 2.8;
    QPointF stemBottom{9, 19.5};
    QPointF shoulderCentre{13.5, 13};
    qreal shoulderRadius = 4.5;
    QRectF dot{16.6, 6.6, 3.8, 3.8};
};

//! Workspace and project tiles, and the logo image shown in them.
struct TileStyle
{
    Tokens colors;
    QColor lightInitials;     // initials on a coloured tile
    QColor logoBackground;    // behind a loaded logo, in both appearances
    QColor logoBorder;
    qreal radius = 0.28;      // fractions of the tile's size
    qreal workspaceFont = 0.4;
    qreal projectFont = 0.36;
    qreal textRoom = 0.86;    // the widest the initials may be
    qreal logoBorderWidth = 1;
};

struct AvatarStyle
{
    Tokens colors;
    QColor initials;
    qreal font = 0.42;        // fraction of the avatar's size
    qreal tintOpacity = 0.4;
};

struct SpinnerStyle
{
    QColor color;
    qreal minStroke = 1.4;
    qreal strokeDivisor = 9;  // stroke = size / divisor, at least minStroke
    qreal margin = 1;
    int turnMs = 800;
};

//! A painted button: the primary one (lime, no outline, dimmed while pressed), the
//! secondary one (an outline, the hover colour while hovered or pressed), the plain
//! icon or row button that only shows the hover colour, and the desk's outlined bar
//! button are instances.
struct PushButtonStyle
{
    QColor fill;
    QColor label;
    QColor hover;             // while hovered or pressed; none: the fill stays
    QColor on;                // while the button is on; none: it looks as when off
    QColor border;
    QColor icon;              // of a symbol set by name
    QColor focusRing;         // none: no ring
    QFont font;
    int paddingX = 16;        // on each side of a label; a button without one has none
    int height = 38;          // 0: the content's height and the contents margins
    int minWidth = 0;
    qreal radius = 10;
    qreal borderWidth = 0;
    qreal focusWidth = 2;
    qreal pressedOpacity = 0.8;
    qreal disabledOpacity = 0.45;
    qreal busyOpacity = 0.45; // busy is disabled too, but may keep its colour
    bool hoverOnFocus = false; // keyboard focus shows the hover colour instead of a ring
    Qt::FocusPolicy focusPolicy = Qt::StrongFocus;
    Qt::CursorShape cursor = Qt::PointingHandCursor;
    int spinnerGap = 6;       // also between the label and an icon
    int spinnerSize = 12;
    int iconSize = 13;
    int leadingSlot = 0;      // room kept for the leading icon or spinner, centred in it; 0: their own size
    SpinnerStyle spinner;     // shown beside the label while busy
};

//! A bezel-less text button: its text on one line, cut with "…" when `elide`, in the
//! text colour or the hover colour under the pointer; a bar under the text always or
//! only under the pointer; a symbol after the text in the text's colour.
struct LinkButtonStyle
{
    QColor text;
    QColor hover;             // the text under the pointer; none: the text colour stays
    QColor underline;         // a bar under the text; none: no bar
    QColor hoverUnderline;    // a bar under the text under the pointer; none: no bar
    QColor focusRing;         // none: no ring
    QFont font;
    QMargins padding;         // around the line of text
    QString trailingSymbol;
    int symbolSize = 11;      // 0: the line's height less 2
    int symbolGap = 4;        // between a symbol and the text
    int underlineDrop = 1;    // from the baseline, or the line's bottom, to the bar's top
    int underlineHeight = 1;
    qreal focusWidth = 1.5;
    qreal focusRadius = 4;
    qreal disabledOpacity = 1; // of the text colour while disabled
    bool elide = false;       // cut at the end rather than ask for the whole width
    bool underlineBelowLine = false; // the drop counts from the line's bottom
    bool fontUnderline = false; // under the pointer the font's own underline
    Qt::FocusPolicy focusPolicy = Qt::StrongFocus;
};

struct SkeletonStyle
{
    QColor fill;
    qreal dimOpacity = 0.55;
    int pulseMs = 900;
};

//! One placeholder block; width 0 stretches across the room given.
struct SkeletonBlock
{
    int width;
    int height;
    qreal radius;
};

struct PageSkeletonStyle
{
    SkeletonStyle skeleton;
    SkeletonBlock title{240, 26, 7};
    SkeletonBlock subtitle{340, 13, 6};
    SkeletonBlock tile{0, 92, 12};
    int tileCount = 4;
    std::array<SkeletonBlock, 4> cardLines{{{160, 13, 6}, {0, 11, 6}, {280, 11, 6}, {0, 11, 6}}};
    int cardCount = 2;
    QColor background;
    QColor cardBorder;
    int maxWidth = 1080;
    int paddingX = 32;
    int paddingTop = 28;
    int spacing = 20;
    int tileSpacing = 10;
    int tileTop = 4;
    int cardPadding = 16;
    int cardSpacing = 12;
    qreal cardRadius = 12;
};

//! The centred states: a load that failed, the account loading.
struct StateStyle
{
    QColor background;
    QColor title;
    QColor message;
    QColor waiting;
    QFont titleFont;
    QFont messageFont;
    int spacing = 12;
    int padding = 40;
    int maxMessageWidth = 420;
    int symbolSize = 40;
    int buttonTop = 4;
    int waitingSpinnerSize = 18;
    PushButtonStyle button;
    SpinnerStyle waitingSpinner;
};

//! Icons of menus such as the theme picker.
struct MenuStyle
{
    QColor icon;
    int iconSize = 16;
};

//! A story status as a dot and label in a capsule; the live menu adds a chevron.
struct StatusPillStyle
{
    Tokens colors;
    QColor text;
    QColor outline;
    QColor liveOutline;
    QColor chevron;
    QFont font;
    MenuStyle menu;
    int dot = 6;
    int spacing = 6;
    int paddingX = 8;
    int height = 22;
    int chevronSize = 8;
    qreal outlineWidth = 1;
};

//! A release forecast as a dot, its words and the landing day in an outlined capsule.
struct ForecastPillStyle
{
    Tokens colors;
    QColor outline;           // line
    QColor landing;           // muted
    QFont font;
    int dot = 6;
    int spacing = 6;
    int paddingX = 8;
    int height = 20;
    qreal outlineWidth = 1;
    qreal otherDotOpacity = 1; //!< the dot of a status without colours of its own
};

struct ProgressBarStyle
{
    QColor track;
    QColor fill;
};
