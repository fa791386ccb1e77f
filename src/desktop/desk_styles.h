#pragma once

#include "views/controls/segment_button.h"
#include "views/theme/control_styles.h"
#include "views/theme/tokens.h"

#include <QFont>
#include <QMargins>
#include <QSize>

// The looks of the project desk's bars and controls, built from the colour tokens of
// one appearance. The desk rebuilds them in place when the appearance changes.

struct DeskTabStyle
{
    QColor fill;       // the open tab's
    QColor hover;      // another tab's under the pointer
    QColor bar;        // across the open tab's top
    QColor edge;       // the line at each tab's trailing edge
    QColor symbol;
    QColor symbolOn;
    QColor text;
    QColor textOn;
    QColor textDraft;  // the open tab's title while its draft is unsaved
    QColor mark;       // the pin and the close button
    QColor dotColor;   // an unsaved draft's dot
    QColor focusRing;  // around the tab focused from the keyboard
    qreal focusWidth = 2;
    QFont title;
    int symbolSize = 13;
    int pinSize = 10;
    int closeSize = 9;
    int slot = 16;
    int dot = 7;
    int spacing = 7;
    int paddingX = 16;
    int height = 40;
    int activeBar = 2;
    int edgeWidth = 1;
    int maxTitle = 30;  // longer titles are cut in the middle
    int keepEnds = 14;  // characters kept at each end of a cut title
};

struct DeskButtonStyle
{
    QFont font;
    int symbolSize = 13;
    int spacing = 6;
    int segmentPaddingX = 11;
    int paddingX = 10;
    int minWidth = 28;
    int height = 28;
    qreal radius = 7;
    QColor focusRing;         // around the button focused from the keyboard
    qreal focusWidth = 2;
};

struct DeskBarStyle
{
    // tab strip
    int tabStripHeight = 40;
    QSize plusFrame{34, 40};
    int plusSize = 11;
    int tabFade = 24;         // the fade over an edge with more tabs beyond
    // breadcrumb and version bar
    int crumbHeight = 40;
    int crumbSpacing = 6;
    int crumbLeft = 20;
    int crumbRight = 16;
    int pathMinimum = 56;
    int narrowBelow = 640;
    QFont crumb;
    int chevronSize = 9;
    // status bar
    int statusHeight = 28;
    int statusSpacing = 18;
    int statusPaddingX = 16;
    int statusDot = 6;
    int statusDotGap = 6;
    QFont status;
    LinkButtonStyle retry;    // "Retry now", in the brand text colour
    int approveSpinner = 12;
    int line = 1;
};

//! The bar across the top of the projects home and the desk (TopBar), and the desk's
//! controls on it.
struct TopBarStyle
{
    int height = 46;
    int spacing = 10;
    int leading = 84;   // room for the window buttons
    int trailing = 14;
    int markSize = 24;
    int markGap = 8;
    QFont word;
    QFont slash;
    int tileSize = 22;
    int crumbGap = 7;
    int crumbPadding = 6;
    int crumbHeight = 30;
    QFont crumb;
    int chevronSize = 9;
    int minSpacer = 16;
    int searchIcon = 13;
    QFont search;
    QFont searchKey;
    int searchGap = 8;
    int searchPaddingX = 12;
    int searchMin = 150;
    int searchMax = 360;
    int searchHeight = 30;
    qreal searchRadius = 9;
    qreal searchOutline = 1;
    int rule = 1;       // along the bar's bottom
    QFont chip;
    int chipPaddingX = 8;
    int chipHeight = 22;
    int chipSpacing = 4;
    qreal chipBorderOpacity = 0.6;
    int chipsAbove = 1080;
    int connectorsIcon = 14;
    int chatIcon = 15;
    QSize buttonFrame{32, 30};
    qreal chatRadius = 8;
    int unreadDot = 8;
    int unreadInset = 4;
    int avatar = 30;
    QMargins menuHeader{28, 4, 16, 4}; // the account menu's e-mail line, level with the items' text
    int buttonCentreY = 23; // the window buttons' centre line below the top edge
};

struct PaletteStyle
{
    int width = 560;
    int searchHeight = 50;
    int searchGap = 10;
    int inset = 16;
    QFont field;
    int listHeight = 380;
    int listBottom = 6;
    QFont heading;
    int headingTop = 10;
    int headingBottom = 4;
    int rowHeight = 34;
    int rowGap = 10;
    int iconFrame = 18;
    int iconSize = 14;
    QFont title;
    QFont detail;
    QFont empty;
};

struct DeskStyles
{
    Tokens colors;
    DeskTabStyle tab;
    DeskButtonStyle button;
    SegmentStyle segment; // a version of the version switcher
    PushButtonStyle barButton; // the version bar's outlined buttons, on while their view shows
    DeskBarStyle bar;
    TopBarStyle top;
    PaletteStyle palette;
    int handleWidth = 6;
    int line = 1;

    static DeskStyles build(Appearance appearance);
};
