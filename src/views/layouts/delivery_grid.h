#pragma once

#include "views/layouts/item_layout.h"

//! A grid of three columns from the width `three` on, two from `two`, else one;
//! items fill rows left to right, `spacing` apart both ways. Each row is as high as
//! its tallest item at the column width; an item that grows vertically (deliveryFill)
//! takes the row's height. Asked for its preferred size it assumes the width `three`.
//! Hidden items take no place.
class DeliveryGrid : public ItemLayout
{
    Q_OBJECT
public:
    DeliveryGrid(qreal spacing, qreal three, qreal two, QWidget *parent = nullptr);

    //! How many columns `width` gets.
    int columnCount(qreal width) const;
    //! The width of one column at `width`.
    qreal columnWidth(qreal width) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<int> rowHeights(int width, const QList<QLayoutItem *> &items) const;
    int contentHeight(int width) const;

    qreal m_spacing;
    qreal m_three;
    qreal m_two;
};
