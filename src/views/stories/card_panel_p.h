#pragma once

#include "views/stories/story_styles.h"

#include <QPainter>
#include <QWidget>

//! The panel behind a story or epic card: filled, outlined 1 inside its edge.
inline void paintCardPanel(QWidget *card, const StoryCardStyle &style)
{
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.border, 1));
    painter.setBrush(style.fill);
    painter.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
}
