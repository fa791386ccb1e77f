#pragma once

#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

// The looks of the chat's own controls, built from the colour tokens of one appearance.

//! An answer choice: its wrapped text on a rounded outline that fills while hovered.
struct PillStyle
{
    QFont font;
    QColor text;
    QColor textHover;
    QColor fillHover;
    QColor border;
    QColor borderHover;
    QColor focusRing;
    int paddingX = 12;
    int paddingY = 5;
    qreal radius = 14;
    int spacing = 6; //!< between pills and between their lines

    static PillStyle build(Appearance appearance);
};

//! A file attached to the user's message: its icon, name and size on the bubble's colour.
struct AttachmentChipStyle
{
    QFont font;
    QColor text;
    QColor muted;
    QColor fill;
    int iconSize = 12;
    int spacing = 8;
    int paddingX = 12;
    int paddingY = 8;
    qreal radius = 12;     //!< every corner but the bottom right
    qreal tailRadius = 4;  //!< the bottom right

    static AttachmentChipStyle build(Appearance appearance);
};
