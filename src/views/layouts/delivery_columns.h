#pragma once

#include "views/layouts/item_layout.h"

//! Proportional columns side by side once the width reaches `minWidth`, each item in
//! the column of its share (items beyond the shares are not shown); below it, every
//! item stacked one under the other, `spacing` apart. With `stretch`, an item that
//! grows vertically (deliveryFill) is given the height of the tallest column.
//! Hidden items take no place.
class DeliveryColumns : public ItemLayout
{
    Q_OBJECT
public:
    DeliveryColumns(QList<qreal> shares, qreal spacing, qreal minWidth, bool stretch, QWidget *parent = nullptr);

    //! The column widths for a total width: the shares of what the gaps leave.
    static QList<qreal> widths(qreal total, const QList<qreal> &shares, qreal spacing);

    //! True when `width` puts the items in columns rather than stacking them.
    bool inColumns(int width) const { return width >= m_minWidth; }

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! The height in columns at `minWidth`.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int contentHeight(int width) const;

    QList<qreal> m_shares;
    qreal m_spacing;
    qreal m_minWidth;
    bool m_stretch;
};

//! `widget` takes all the width and height its place offers; its content keeps to the top left.
void deliveryFill(QWidget *widget);
