#pragma once

#include "views/style/tokens.h"

#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QPointF>
#include <QRectF>

// The looks of the shared controls, built from the colour tokens of one appearance.
// Widgets keep a const reference to their style; Theme rebuilds its Styles in place
// when the appearance changes, so those references stay valid.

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

struct LimeButtonStyle
{
    QColor fill;
    QColor label;
    QColor focusRing;
    QFont font;
    int paddingX = 16;
    int height = 38;
    qreal radius = 10;
    qreal pressedOpacity = 0.8;
    qreal disabledOpacity = 0.45;
    int spinnerGap = 6;
    int spinnerSize = 12;
    SpinnerStyle spinner;     // shown beside the label while busy
};

struct HoverStyle
{
    QColor hover;
    QColor text;
    QColor icon;
    QFont font;
    qreal radius = 8;
    int iconSize = 16;
    int iconGap = 6;
    qreal disabledOpacity = 0.45;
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
    int buttonTop = 4;
    int waitingSpinnerSize = 18;
    LimeButtonStyle button;
    SpinnerStyle waitingSpinner;
};


//! Icons of menus such as the theme picker.
struct MenuStyle
{
    QColor icon;
    int iconSize = 16;
};

//! The serif of the brand texts, from the bundled fonts.
struct BrandFonts
{
    QFont heading;
    QFont headingItalic;
};

//! The secondary, outlined button of form sheets.
struct QuietButtonStyle
{
    QColor text;
    QColor fill;
    QColor hover;             // while hovered or pressed
    QColor border;
    QColor focusRing;
    QFont font;
    int paddingX = 14;
    int height = 34;
    qreal radius = 9;
    qreal borderWidth = 1;
    qreal disabledOpacity = 0.45;
};

//! The title block, scrolling body and button row of a form sheet.
struct SheetStyle
{
    QColor background;
    QColor title;
    QColor subtitle;
    QFont titleFont;
    QFont subtitleFont;
    int paddingX = 24;
    int titleTop = 24;
    int titleBottom = 8;
    int titleSpacing = 4;
    int bodyTop = 12;
    int bodyBottom = 12;
    int bodySpacing = 20;
    int buttonsTop = 16;
    int buttonsBottom = 16;
    int buttonSpacing = 8;
    int maxHeight = 760;
};

//! A label, and an optional hint beside it, over one form field.
struct LabeledStyle
{
    QColor label;
    QColor hint;
    QFont labelFont;
    QFont hintFont;
    int spacing = 8;
    int hintGap = 4;
};

//! The chrome of a single-line or multi-line text field.
struct FieldStyle
{
    QColor text;
    QColor fill;
    QColor outline;
    QColor focusOutline;
    QColor placeholder;
    QFont font;
    QMargins padding;
    int height = 46;          // fixed for a line, the minimum for an area
    qreal radius = 10;
    qreal outlineWidth = 1;
    qreal focusOutlineWidth = 1.5;
    int lineSpacing = 0;      // extra pixels between the lines of an area
};

//! The per-type preview of a local file, and the card shown when no preview fits.
struct PreviewStyle
{
    QColor background;
    QColor name;
    QColor detail;
    QColor icon;
    QColor text;
    QFont nameFont;
    QFont detailFont;
    QFont textFont;           // monospaced, for text files
    int iconSize = 48;
    int spacing = 10;
    int padding = 24;
    qint64 textLimit = 1 << 20; // bytes of a text file read for its preview
    QuietButtonStyle button;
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

struct ProgressBarStyle
{
    QColor track;
    QColor fill;
};

struct Styles
{
    Tokens colors;
    QPalette palette;
    MarkStyle mark;
    TileStyle tile;
    AvatarStyle avatar;
    SpinnerStyle spinner;
    LimeButtonStyle lime;
    LimeButtonStyle limeSmall;
    HoverStyle hover;
    SkeletonStyle skeleton;
    PageSkeletonStyle pageSkeleton;
    StateStyle state;
    MenuStyle menu;
    BrandFonts brand;
    QuietButtonStyle quiet;
    SheetStyle sheet;
    LabeledStyle labeled;
    FieldStyle input;
    FieldStyle area;
    PreviewStyle preview;
    StatusPillStyle statusPill;
    ProgressBarStyle progress;

    static Styles build(Appearance appearance);
};

//! A Fusion palette drawn from the tokens.
QPalette paletteFor(const Tokens &tokens);
