#pragma once

#include "views/theme/tokens.h"

#include <QFont>
#include <QList>
#include <QMargins>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSize>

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

//! A text button: the primary one (lime, no outline, dimmed while pressed) and the
//! secondary one (an outline, the hover colour while hovered or pressed) are two
//! instances.
struct PushButtonStyle
{
    QColor fill;
    QColor label;
    QColor hover;             // while hovered or pressed; none: the fill stays
    QColor border;
    QColor focusRing;
    QFont font;
    int paddingX = 16;
    int height = 38;
    qreal radius = 10;
    qreal borderWidth = 0;
    qreal focusWidth = 2;
    qreal pressedOpacity = 0.8;
    qreal disabledOpacity = 0.45;
    qreal busyOpacity = 0.45; // busy is disabled too, but may keep its colour
    int spinnerGap = 6;       // also between the label and a trailing icon
    int spinnerSize = 12;
    int iconSize = 13;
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

//! The serif of the brand texts, from the bundled fonts.
struct BrandFonts
{
    QFont heading;
    QFont headingItalic;
};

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

//! The sign-in screen: the form column, its fields, the error banner and the button.
struct SignInStyle
{
    QColor background;
    QColor rule;
    QColor ink;
    QColor text2;
    QColor muted;
    QColor brand;
    QColor onBrand;
    QColor focusRing;         // muted at 25 %
    QColor errorFill;         // stRed at 10 %
    QColor errorBorder;       // stRed at 30 %
    QFont wordmark;
    qreal wordmarkSpacing = -0.6;
    QFont kicker;             // monospaced
    QFont title;
    QFont subtitle;
    QFont label;
    QFont forgot;
    QFont error;
    QFont signUp;
    QFont signUpLink;
    int wideFrom = 1024;      // the screen's width at which the brand panel shows
    qreal columnDivisor = 2.1;
    int markSize = 24;
    int logoSpacing = 10;
    int logoInset = 84;
    int logoRowHeight = 46;
    int formMaxWidth = 380;
    int formPaddingX = 24;
    int formPaddingY = 64;
    int blockSpacing = 32;
    int headingSpacing = 8;
    int kickerBelow = 16;
    int fieldsSpacing = 16;
    int groupSpacing = 6;
    int errorPaddingX = 12;
    int errorPaddingY = 8;
    qreal errorRadius = 6;
    int buttonTop = 4;
    qreal ringWidth = 3;
    qreal ringGrow = 2;
    int signUpSpacing = 4;
    int underlineHeight = 2;
    int underlineDrop = 4;
    FieldStyle input;
    PushButtonStyle submit;   // full width, an arrow after the label while idle
};

//! The brand half of the wide sign-in screen.
struct BrandPanelStyle
{
    QColor fill;              // side
    QColor grid;              // line at 60 %
    QColor glowCentre;        // brand at 28 %
    QColor glowMiddle;        // brand at 10 %
    QColor glowEdge;          // clear
    QColor rule;
    QColor ink;
    QColor text2;
    QColor muted;
    QColor brand;
    QColor onBrand;
    QFont kicker;             // monospaced
    qreal kickerSpacing = 0.85;
    QFont headline;
    QFont headlineItalic;
    QFont number;             // monospaced
    QFont stepTitle;
    QFont stepText;
    QFont footer;             // monospaced
    int footerLeading = 5;
    int headlineSize = 64;
    // Measures of the headline as fractions of its size.
    qreal headlineOverlap = 0.2;
    qreal headlineTracking = -0.03;
    qreal barRadius = 0.12;
    qreal barTop = 0.18;
    qreal barHeight = 0.74;
    qreal slant = -0.105;
    qreal slantShift = 0.06;
    int highlightPadding = 8;
    int italicPull = 4;
    int padding = 56;
    int spacing = 40;
    int innerSpacing = 32;
    int maxTextWidth = 540;
    int stepPaddingY = 14;
    int stepSpacing = 12;
    int numberWidth = 32;
    int titleWidth = 88;
    int gridStep = 48;
    int glowSize = 660;
    int glowInset = 70;       // the glow's centre from the top and right edges
};

//! The application's windows: their sizes, and the main window's own close, minimise
//! and zoom buttons.
struct WindowStyle
{
    QColor close;
    QColor minimise;
    QColor zoom;
    QColor glyph;
    QColor inactive;
    QColor rim;
    int diameter = 12;
    int spacing = 8;
    int left = 20;
    int rowHeight = 46;
    int resizeMargin = 6;
    QSize mainSize{1320, 860};
    QSize mainMinimum{900, 600};
    int askWidth = 560;
    qreal askTop = 0.22;      // of the screen's available height
    QSize panelSize{360, 440};
    int panelGap = 6;         // between the tray icon and its panel
    int startingMark = 56;    // the brand mark alone while the session starts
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
    int controlSize = 18;     // play and pause of sound and video
    int spacing = 10;
    int padding = 24;
    qint64 textLimit = 1 << 20; // bytes of a text file read for its preview
    PushButtonStyle button;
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

//! The compact controls of the story cards: caption, pull-down field, number field.
struct StoryFieldStyle
{
    QColor caption;           // muted
    QColor text;              // ink
    QColor outline;           // line
    QColor focusOutline;      // muted
    QColor invalidOutline;    // stRed
    QColor chevron;           // muted
    QColor placeholder;       // muted
    QFont captionFont;        // upper case, tracked
    QFont font;
    QFont numberFont;
    int paddingX = 8;
    int height = 28;
    qreal radius = 6;
    int chevronSize = 8;
    int gap = 4;              // between the title and the chevron
    int minGap = 2;
    MenuStyle menu;
};

//! The "Open in …" link to the tool a file was imported from.
struct SourceLinkStyle
{
    QColor text;              // muted
    QColor hover;             // ink
    QFont font;
    int iconSize = 13;
    int spacing = 4;
};

//! One clickable story row: key, title, status and points.
struct StoryLineStyle
{
    QColor key;               // muted
    QColor title;             // ink
    QColor titleHover;        // brandText
    QColor points;            // muted
    QFont keyFont;            // monospaced
    QFont titleFont;
    QFont pointsFont;         // monospaced
    int compactBelow = 360;
    int keyWidth = 64;
    int compactKeyWidth = 44;
    int dot = 7;
    int pointsWidth = 36;
    int paddingY = 8;
    int spacing = 10;
    int minGap = 8;
};

//! The story and epic cards at the top of their documents.
struct StoryCardStyle
{
    QColor fill;              // panel
    QColor border;            // line
    QColor key;               // ink
    QColor note;              // stAmber
    QColor muted;
    QColor badge;             // text2
    QColor failure;           // stRed
    QFont keyFont;            // monospaced, medium
    QFont noteFont;
    QFont smallFont;          // progress texts, summary, failure
    QFont pctFont;
    QFont badgeFont;
    int paddingX = 16;
    int paddingY = 14;
    qreal radius = 12;
    int spacing = 12;
    int headerSpacing = 10;
    int narrowSpacing = 8;
    int fieldSpacing = 4;     // caption above its control
    int wideFrom = 520;       // inner width
    int gridSpacing = 14;
    int gridRowSpacing = 12;
    QList<qreal> wideWeights{1.0, 0.7, 0.8, 1.7, 1.3};
    QList<qreal> narrowWeights{1.0, 1.0};
    int progressHeight = 6;
    int progressMin = 40;
    int progressMax = 180;
    int releaseMaxWidth = 260;
    int badgePaddingX = 8;
    int badgeHeight = 22;
};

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
    HoverStyle hover;
    SkeletonStyle skeleton;
    PageSkeletonStyle pageSkeleton;
    StateStyle state;
    MenuStyle menu;
    BrandFonts brand;
    SignInStyle signIn;
    BrandPanelStyle brandPanel;
    WindowStyle window;
    PushButtonStyle quiet;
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

    static Styles build(Appearance appearance);
};

//! A Fusion palette drawn from the tokens.
QPalette paletteFor(const Tokens &tokens);

//! The application's font at a size in device-independent pixels (halves round up).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
//! The system's fixed-pitch font at a size in device-independent pixels.
QFont monospaced(qreal pixelSize, qreal letterSpacing = 0);
//! The secondary button: an outline on the surface, the hover colour while hovered.
PushButtonStyle quietButton(const Tokens &c);
