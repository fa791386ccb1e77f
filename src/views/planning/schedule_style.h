#pragma once

#include "views/planning/planning_page_style.h"
#include "views/stories/story_styles.h"
#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"

#include <QColor>
#include <QFont>

struct StoryStyles;
struct Styles;

//! The look of the sprints and roadmap pages, their cards, chart and forms.
struct ScheduleStyle
{
    PlanningPageStyle page;
    QColor panel;
    QColor text2;
    QColor line;
    QColor lineStrong;
    QColor active;
    QColor brandText;
    QColor formOutline; // brandText at 50 %
    QFont cardTitle;    // 13, semibold
    QFont columnTitle;  // 15, semibold
    QFont sprintName;   // 14.5, semibold
    QFont small;        // 12
    QFont smaller;      // 11.5
    QFont message;      // 12.5
    QFont body;         // 13
    QFont statLabel;    // 10.5, medium, tracked
    QFont statValue;    // 18, semibold
    QFont tileKey;      // monospaced 11.5
    QFont tileTitle;    // 13, medium
    QFont releasedName; // 13, medium
    FieldStyle field;           // the forms' fields: focus leaves the outline as it is
    PushButtonStyle outlined;    // outlined compact button
    PushButtonStyle quiet;      // compact button without an outline
    PushButtonStyle chip;       // a tile's release menu and the date button
    StoryLineStyle storyLine;   // a sprint card's stories
    int maxWidth = 980;
    int radius = 12;

    //! Its text in the face of the story lines' titles and keys.
    static ScheduleStyle build(const Styles &styles, const StoryStyles &stories);
};
