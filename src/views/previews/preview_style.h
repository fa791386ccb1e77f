#pragma once

#include "views/theme/control_styles.h"

#include <QColor>
#include <QFont>

//! The per-type preview of a local file, and the card shown when no preview fits. Widgets
//! reach it through `Theme::area<PreviewStyle>()`.
struct PreviewStyle
{
    QColor background;
    QColor name;
    QColor detail;
    QColor icon;
    QColor text;
    QFont nameFont;
    QFont detailFont;
    QFont textFont;           // monospaced, for text files
    int iconSize = 48;
    int controlSize = 18;     // play and pause of sound and video
    int spacing = 10;
    int padding = 24;
    qint64 textLimit = 1 << 20; // bytes of a text file read for its preview
    PushButtonStyle button;

    static PreviewStyle build(Appearance appearance);
};
