#pragma once

#include "views/theme/control_styles.h"
#include "views/theme/tokens.h"

#include <QFont>

struct Styles;

//! The look of the explorer pane, its rows, toast and timeline, built from the tokens of
//! one appearance.
struct ExplorerStyle
{
    Tokens colors;
    PushButtonStyle iconButton;
    PushButtonStyle undoButton;
    SkeletonStyle skeleton;
    // header
    QFont title;
    int headerHeight = 40;
    int headerLeading = 16;
    int headerTrailing = 8;
    int headerSpacing = 2;
    int headerGap = 4;
    int buttonSize = 26;
    int buttonSymbol = 13;
    // rows
    QFont root;
    QFont name;
    QFont badge;
    QFont more;
    int rowHeight = 28;
    int indent = 14;
    int inset = 14;
    int chevronColumn = 12;
    int chevronSize = 9;
    int chevronGap = 4;
    int iconColumn = 16;
    int iconSize = 13;
    int iconGap = 7;
    int badgeColumn = 12;
    int badgeGap = 4;
    int dot = 5;
    int moreInset = 39;
    int bottomSpace = 40;
    QColor focusRing;  // around the current line while the keyboard is on the list
    qreal focusWidth = 2;
    qreal focusRadius = 5;
    // placeholders while loading
    int skeletonIcon = 14;
    qreal skeletonIconRadius = 3;
    int skeletonBar = 10;
    qreal skeletonBarRadius = 6;
    int skeletonGap = 8;
    int skeletonInset = 30;
    // name field
    int fieldHeight = 22;
    int fieldPadding = 5;
    qreal fieldRadius = 4;
    qreal fieldBorderOpacity = 0.7;
    // toast
    QFont toast;
    QFont undo;
    int toastHeight = 36;
    int toastInset = 12;
    int toastGap = 8;
    int toastMargin = 8;
    qreal toastRadius = 8;
    qreal shadowOpacity = 0.08;
    int shadowBlur = 6;
    int shadowY = 2;
    int toastMs = 200;
    // timeline
    QFont timelineFile;
    QFont label;
    QFont note;
    QFont day;
    int timelineInset = 16;
    int timelineGap = 10;
    int mark = 9;
    qreal markLine = 1.5;
    int labelWidth = 70;
    int noteMin = 48;
    int timelineMax = 220;
    int line = 1;

    static ExplorerStyle build(const Styles &styles);
};
