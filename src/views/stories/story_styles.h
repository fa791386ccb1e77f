#pragma once

#include "views/theme/control_styles.h"

#include <QColor>
#include <QFont>
#include <QList>

// The looks of the story cards and their controls.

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
    int implementInRowFrom = 380; // inner width from which a narrow card keeps the implement control in its header row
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

//! The story area's looks, built from the colour tokens of one appearance. Widgets reach
//! them through `Theme::area<StoryStyles>()`.
struct StoryStyles
{
    StoryFieldStyle field;
    SourceLinkStyle sourceLink;
    StoryLineStyle line;
    StoryCardStyle card;

    static StoryStyles build(Appearance appearance);
};
