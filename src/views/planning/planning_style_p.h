#pragma once

#include "core/planning/story_status.h"
#include "views/stories/status_colors.h"
#include "views/theme/tokens.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPainter>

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

//! A card's rounded outline, 1 wide inside \a bounds, over \a fill (none when invalid);
//! dashed 4 on, 3 off when \a dashed.
inline void paintCard(QPainter &painter, const QRect &bounds, const QColor &fill, const QColor &line, qreal radius,
                      bool dashed = false)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(line, 1);
    if (dashed)
        pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

//! A page header: the action beside the title and hint while both fit \a width side by
//! side (the hint unwrapped), else under them, 12 apart.
inline void placeHeaderAction(QBoxLayout *header, const QLabel *title, const QLabel *hint, QWidget *action, int width)
{
    const int heading = std::max(title->sizeHint().width(), hint->fontMetrics().horizontalAdvance(hint->text()));
    const bool beside = heading + 16 + action->sizeHint().width() <= width;
    // Each change lays the whole page out again: only what differs is set.
    header->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (const int spacing = beside ? 16 : 12; header->spacing() != spacing)
        header->setSpacing(spacing);
    const Qt::Alignment alignment = beside ? Qt::AlignTop : Qt::AlignLeft;
    if (header->itemAt(header->indexOf(action))->alignment() != alignment)
        header->setAlignment(action, alignment);
}

//! A rule 1 high across its container, in \a color.
inline QWidget *rule(const QColor &color)
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

} // namespace PlanningStyle
