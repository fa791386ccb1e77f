#pragma once

#include "views/controls/painted_button.h"

#include <QLayout>

//! A button whose face is the widgets laid out inside it: no chrome of its own, its
//! whole rectangle clickable. Children that take no mouse events pass them on to it.
class LayoutButton : public PaintedButton
{
    Q_OBJECT
public:
    explicit LayoutButton(QWidget *parent = nullptr)
        : PaintedButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
};
