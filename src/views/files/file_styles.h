#pragma once

#include "views/controls/segment_button.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

//! The look of the file screens: the editors, the text screen, the HTML switch.
struct FileStyles
{
    QColor background;
    QColor text;
    QColor failure;           // the line of a failed save
    QFont editorFont;         // monospaced, text files
    QFont textFont;           // monospaced, read-only text
    QFont failureFont;
    int inset = 16;
    int failureHeight = 28;
    SegmentStyle segment;     // "Preview" and "Source"
    int switchWidth = 200;
    int switchBarHeight = 40;
    QColor line;              // under the switch bar

    static FileStyles build(Appearance appearance);
};
