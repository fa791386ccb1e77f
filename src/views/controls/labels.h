#pragma once

#include "views/controls/label_p.h"
#include "views/theme/icon.h"

// The labels built on label_p.h: wrapping, on a button, or a symbol.

//! styledLabel() that wraps its text onto more lines.
inline QLabel *wrappedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
{
    QLabel *label = styledLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

//! Dresses a label shown on a button, which takes its clicks: in \a font and \a color,
//! where a button's children would otherwise take its text colour.
template<typename Label>
Label *onButton(Label *label, const QFont &font, const QColor &color)
{
    dressLabel(label, font, color);
    label->setForegroundRole(QPalette::WindowText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

//! A plain-text label on a button, dressed by onButton().
inline QLabel *faceLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
{
    return onButton(plainLabel(text, parent), font, color);
}

//! A symbol drawn in \a color, \a size square, that lets clicks through to what is under
//! it. With a \a frame, it is centred in a column that wide.
inline QLabel *symbolLabel(const QString &name, const QColor &color, int size, QWidget *parent = nullptr, int frame = 0)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icon::symbol(name, color, size).pixmap(size, size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (frame > 0) {
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(frame);
    }
    return label;
}
