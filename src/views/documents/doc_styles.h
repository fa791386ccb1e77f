#pragma once

#include "views/theme/control_styles.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

//! The look of a document page: its blocks, the open block's field and the diff rows.
struct DocStyles
{
    QColor background;
    QColor ink;
    QColor muted;
    QColor hover;             // behind a block under the pointer, 55 %
    QColor fieldBorder;       // brand text at 55 %
    QColor added;             // green tint, 10 %
    QColor addedBar;
    QColor removed;           // red tint, 9 %
    QColor removedBar;
    QColor strike;            // red at 70 %
    QFont fieldFont;
    QFont appendFont;
    PushButtonStyle done;     // plain: brand text on no fill
    PushButtonStyle append;   // plain: muted, "Add a paragraph"
    int spacing = 16;
    int blockInsetX = 10;
    int blockInsetY = 4;
    qreal blockRadius = 6;
    qreal fieldRadius = 8;
    int fieldOutset = 12;
    int fieldPaddingX = 11;   // 6 to the editor, 5 inside it
    int fieldPaddingY = 8;
    int barWidth = 3;
    qreal diffRadius = 4;

    static DocStyles build(Appearance appearance);
};
