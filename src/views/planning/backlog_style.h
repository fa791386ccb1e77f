#pragma once

#include "views/planning/planning_page_style.h"

#include <QColor>
#include <QFont>

#include <array>

struct StoryStyles;
struct Styles;

//! The look of the backlog page, its cards and story tables.
struct BacklogStyle
{
    PlanningPageStyle page;
    QColor note;       // stAmber
    QColor panel;
    QColor line;
    QColor lineStrong;
    QColor active;
    QColor addOutline;  // brandText at 50 %
    QColor shaping;     // stViolet
    std::array<QColor, 5> dots; // by status, in StoryStatus order
    QFont chip;         // 12
    QFont search;       // 12.5
    QFont key;          // monospaced 12
    QFont epicTitle;    // 14.5, semibold
    QFont rowTitle;     // 13
    QFont small;        // 12
    QFont message;      // 12.5
    QFont add;          // 14
    int maxWidth = 1080;
    int spacing = 16;
    int rowHeight = 34;
    int compactRowHeight = 56;

    //! Its text in the face of the story lines' titles and keys.
    static BacklogStyle build(const Styles &styles, const StoryStyles &stories);
};
