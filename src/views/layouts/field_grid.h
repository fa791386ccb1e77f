#pragma once

#include "views/layouts/item_layout.h"

//! Lays items out row after row in fixed columns whose widths are shares of the
//! width given (by `weights`, less the gaps). Each row is as high as its tallest cell
//! at its column's width, and every cell of the row gets that height. The grid takes
//! all the width it is given; asked for its preferred size it assumes 640.
//! Without weights, or with weights summing to nothing, it places nothing.
class FieldGrid : public ItemLayout
{
    Q_OBJECT
public:
    FieldGrid(QList<qreal> weights, int spacing, int rowSpacing, QWidget *parent = nullptr);

    void setWeights(QList<qreal> weights);

    //! The column widths for a width (without the margins).
    QList<qreal> columns(int width) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<int> rowHeights(const QList<qreal> &columns, const QList<QLayoutItem *> &items) const;
    int contentHeight(int width) const;

    QList<qreal> m_weights;
    int m_rowSpacing;
};
