#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QFont>

// The looks of the projects home: its frame, page, cards and blocks.

//! The sidebar of workspaces; the top bar is the desk's (TopBarStyle).
struct ProjectsFrameStyle
{
    int sidebarWidth = 248;
    int headingHeight = 40;
    int headingPaddingX = 16;
    int rowSpacing = 2;
    int listPaddingX = 8;
    int linkPadding = 8;
    QFont heading;
};

struct ProjectsPageStyle
{
    int margin = 36;
    int marginBottom = 60;
    int maxWidth = 1180;
    int partSpacing = 32;
    int headerSpacing = 16;
    int stackedButtonSpacing = 12;
    int textSpacing = 6;
    int sideBySideFrom = 860;
    int activityWidth = 320;
    int twoColumnsFrom = 592;
    int gridSpacing = 12;
    int maxNeeds = 5;
    int maxLines = 9;
    QFont greeting;
    QFont summary;
    QFont needTitle;
    QFont needDetail;
    QFont needProject;
    QFont projectsTitle;
    QFont chip;
    QFont chipCount;
    QFont activity;
    QFont activityWho;
    QFont age;
    QFont nothing;
};

struct ProjectCardStyle
{
    int padding = 16;
    int minHeight = 210;
    int spacing = 16;
    int tile = 40;
    qreal radius = 12;
    int barHeight = 6;
    int faces = 4;
    int face = 20;
    int faceOverlap = 5;
    qreal ring = 2;
    QFont name;
    QFont description;
    QFont headline;
    QFont headlineDetail;
    QFont small;
    QFont smallStrong;
    QFont role;
    QFont last;
};

struct ProjectsBlockStyle
{
    QFont sectionTitle;
    QFont sectionHint;
    QFont newCard;
    QFont empty;
    QFont outline;
    QFont sideLink;
    QFont workspaceName;
    QFont workspaceCount;
    qreal hoverOpacity = 0.6; // a row button's fill
};

struct ProjectsStyles
{
    Tokens colors;
    ProjectsFrameStyle frame;
    ProjectsPageStyle page;
    ProjectCardStyle card;
    ProjectsBlockStyle block;

    static ProjectsStyles build(Appearance appearance);
    //! The ring of a keyboard-focused control whose corners are \a radius round.
    FocusRing focusRing(qreal radius) const;
};
