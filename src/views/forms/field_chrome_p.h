#pragma once

#include "views/theme/form_styles.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

//! Draws a text field's rounded background and outline over `bounds`: `muted` at
//! 1.5 while focused, else `lineStrong` at 1. Only the outline changes with focus.
inline void paintFieldChrome(QPainter &painter, const FieldStyle &style, const QRectF &bounds, bool focused)
{
    const qreal width = focused ? style.focusOutlineWidth : style.outlineWidth;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fill);
    painter.drawRoundedRect(bounds, style.radius, style.radius);
    // Stroked inside the edge: a widget clips whatever would fall outside it.
    const qreal inset = width / 2;
    painter.setPen(QPen(focused ? style.focusOutline : style.outline, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), style.radius, style.radius);
}

//! Text and placeholder colours and the font of a field, its text in the placeholder's
//! colour while it is disabled; its own background is transparent because the chrome
//! paints it.
inline void dressField(QWidget *field, const FieldStyle &style)
{
    field->setFont(style.font);
    QPalette palette = field->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // A field that can't be edited shows its text as faint as a placeholder.
        palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? style.placeholder : style.text);
        palette.setColor(group, QPalette::PlaceholderText, style.placeholder);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    field->setPalette(palette);
}
