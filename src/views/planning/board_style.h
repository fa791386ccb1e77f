#pragma once

#include "views/planning/planning_page_style.h"

#include <QColor>
#include <QFont>

#include <array>

struct StoryStyles;
struct Styles;

//! The board's look, from the theme's tokens and fonts.
struct BoardStyle
{
    PlanningPageStyle page;
    QColor note;       // stAmber
    QColor column;     // side
    QColor columnLine; // line
    QColor dropColumn; // brandSoft
    QColor dropLine;   // brandText at 50 %
    QColor card;       // panel
    QColor cardLine;   // line
    QColor cardHover;  // lineStrong
    QColor focusRing;  // brandText, around the card the keyboard is on
    qreal focusWidth = 2;
    std::array<QColor, 5> dots; // by status, in StoryStatus order
    QFont columnTitle; // 13, semibold
    QFont count;       // 12
    QFont columnPoints; // 11.5
    QFont key;         // monospaced 11.5
    QFont cardTitle;   // 13, medium
    QFont small;       // 11.5
    QFont epic;        // 11
    int spacing = 16;
    int columnSpacing = 12;
    int columnPadding = 10;
    int columnMinHeight = 420;
    int emptyDropHeight = 60;
    int cardPadding = 10;
    int cardSpacing = 8;
    int cardGap = 8;
    int dot = 7;

    //! Its text in the face of the story lines' titles and keys.
    static BoardStyle build(const Styles &styles, const StoryStyles &stories);
};
