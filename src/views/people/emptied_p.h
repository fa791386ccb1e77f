#pragma once

#include <QVBoxLayout>
#include <QWidget>

//! Empties \a box and gives it a fresh column layout \a spacing apart.
inline QVBoxLayout *emptied(QWidget *box, int spacing)
{
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    delete box->layout();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
