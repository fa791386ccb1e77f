#pragma once

#include "views/theme/tokens.h"

#include <QColor>

namespace Homes::Developer {

//! The tint of a criterion a change added: green, a little stronger in the dark.
inline QColor addedTint(Appearance appearance)
{
    if (appearance == Appearance::dark)
        return Color::faded(QColor(0x2e, 0x9f, 0x5e), 0.13);
    return Color::faded(QColor(0x23, 0x87, 0x4f), 0.10);
}

} // namespace Homes::Developer
