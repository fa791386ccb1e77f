#pragma once

#include "views/controls/rounded_frame.h"
#include "views/stories/story_styles.h"

#include <QPainter>
#include <QWidget>

//! The panel behind a story or epic card: filled, outlined 1 inside its edge.
inline void paintCardPanel(QWidget *card, const StoryCardStyle &style)
{
    QPainter painter(card);
    RoundedFrame::paint(painter, QRectF(card->rect()), {style.fill, style.border, style.radius});
}
