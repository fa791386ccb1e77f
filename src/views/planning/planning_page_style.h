#pragma once

#include <QColor>
#include <QFont>

struct StoryStyles;
struct Styles;

//! What the backlog, board, sprints and roadmap pages share: the page colour, the text
//! colours, the title and hint heading each page, and the margin around it.
struct PlanningPageStyle
{
    QColor background; // bg
    QColor ink;
    QColor muted;
    QColor failure;    // stRed
    QFont title;       // 22, semibold
    QFont hint;        // 13
    int margin = 28;

    //! Its text in the face of the story lines' titles.
    static PlanningPageStyle build(const Styles &styles, const StoryStyles &stories);
};
