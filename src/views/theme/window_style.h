#pragma once

#include <QColor>
#include <QSize>

//! The application's windows: their sizes, and the main window's own close, minimise
//! and zoom buttons.
struct WindowStyle
{
    QColor close;
    QColor minimise;
    QColor zoom;
    QColor glyph;
    QColor inactive;
    QColor rim;
    int diameter = 12;
    int spacing = 8;
    int left = 20;
    int rowHeight = 46;
    int resizeMargin = 6;
    QSize mainSize{1320, 860};
    QSize mainMinimum{900, 600};
    int askWidth = 560;
    qreal askTop = 0.22;      // of the screen's available height
    int panelGap = 6;         // between the tray icon and its panel
    int startingMark = 56;    // the brand mark alone while the session starts
};
