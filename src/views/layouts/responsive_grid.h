#pragma once

#include "views/layouts/item_layout.h"

//! Items in equal columns, filling rows left to right, `spacing` apart both ways. The
//! width picks the number of columns: that of the first step whose width it reaches (the
//! steps run from the widest), one below them all, and fewer while an item doesn't fit
//! its cell (is given less than its least width). Each row is as high as its tallest item
//! at the cell's width, and every item of the row takes that height. Asked for its
//! preferred size it assumes the first step's width. Hidden items take no place.
//!
//! Its least width is the widest least width of the items: none widens the page.
class ResponsiveGrid : public ItemLayout
{
    Q_OBJECT
public:
    //! From the width `from` on, `columns` columns.
    struct Step
    {
        qreal from;
        int columns;
    };

    ResponsiveGrid(int spacing, QList<Step> steps, QWidget *parent = nullptr);

    //! How many columns `items` get at `width`.
    int columnCount(int width, const QList<Measure> &items) const;
    //! One rectangle per item, in order, relative to the top left corner.
    QList<QRect> frames(int width, const QList<Measure> &items) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<Step> m_steps;
};

//! `widget` takes the whole cell a layout gives it, however tall; its content keeps to the top left.
void fillCell(QWidget *widget);
