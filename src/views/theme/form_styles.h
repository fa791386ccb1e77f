#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>

// The looks of the form fields and sheets.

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
