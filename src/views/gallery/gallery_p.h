#pragma once

#include "views/controls/label_p.h"

#include <QHBoxLayout>

#include <initializer_list>

// Helpers shared by the gallery's pages.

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
