#pragma once

#include <QHBoxLayout>
#include <QLabel>

#include <initializer_list>

// Helpers shared by the gallery's pages.

//! A plain-text label in a font and colour.
inline QLabel *text(const QString &content, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

//! Widgets side by side, 12 apart, packed to the left.
inline QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(12);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return layout;
}
