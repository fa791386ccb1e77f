#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

//! A label for texts that may come from users or servers: never read as markup.
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

//! Gives a label its font and text colour from a style; call again when the style changes.
inline void dressLabel(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

//! A plain-text label in a style's font and text colour.
inline QLabel *styledLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
{
    QLabel *label = plainLabel(text, parent);
    dressLabel(label, font, color);
    return label;
}
