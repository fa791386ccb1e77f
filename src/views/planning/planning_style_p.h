#pragma once

#include "core/planning/story_status.h"
#include "views/stories/status_colors.h"
#include "views/theme/tokens.h"

#include <QFont>

#include <array>

namespace PlanningStyle {

//! \a font at \a pixelSize (halves round up) and \a weight.
inline QFont sized(QFont font, qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

//! The dot colour of each status, in StoryStatus order.
inline std::array<QColor, 5> statusDots(const Tokens &colors)
{
    std::array<QColor, 5> dots;
    for (const StoryStatus::Value status : StoryStatus::allCases())
        dots[status] = colors[statusColor(StoryStatus(status).rawValue())];
    return dots;
}

} // namespace PlanningStyle
