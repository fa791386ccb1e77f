#pragma once

#include "views/controls/label_p.h"
#include "views/theme/styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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

//! A section's title on a page.
inline QLabel *heading(const Styles &s, const QString &text)
{
    return styledLabel(text, s.state.titleFont, s.colors[Color::Token::ink]);
}

//! A muted note on a page.
inline QLabel *caption(const Styles &s, const QString &text)
{
    return styledLabel(text, s.state.messageFont, s.colors[Color::Token::muted]);
}

//! A page in the palette of \a s; returns its column, 24 in and 14 apart, with \a title
//! on top.
inline QVBoxLayout *pageColumn(QWidget *page, const Styles &s, const QString &title)
{
    page->setPalette(s.palette);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(caption(s, title));
    return layout;
}
