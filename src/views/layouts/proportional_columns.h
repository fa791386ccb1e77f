#pragma once

#include "views/layouts/item_layout.h"

#include <QRect>

//! Items in proportional columns, or stacked. From the width `from` on (0: always;
//! infinity: never), with two shares or more and while every item fits its column (is
//! given at least its least width), the items run in rows of as many columns as there
//! are shares, each column its share of the width the gaps leave; otherwise every item
//! is stacked at the full width, in order. Rows and stacked items are `spacing` apart.
//! With `equalHeights`, every item of a row takes the height of the row's tallest.
//! Hidden items take no place.
//!
//! Columns are rounded at both edges, so neighbours neither overlap nor leave a gap, and
//! each item is measured once, at the width it is given. The least width is the widest
//! least width of the items: no item is given less than its own, so none widens the page.
class ProportionalColumns : public ItemLayout
{
    Q_OBJECT
public:
    ProportionalColumns(QList<qreal> shares, int spacing, qreal from, bool equalHeights, QWidget *parent = nullptr);

    //! Rectangles for `items` in rows of columns `widths` wide (in fractions of points),
    //! relative to the top left corner; rows and columns `spacing` apart.
    static QList<QRect> rows(const QList<qreal> &widths, int spacing, bool equalHeights, const QList<Measure> &items);

    //! The column widths at `width` for `items`: one per share, or the whole width when stacked.
    QList<qreal> columns(int width, const QList<Measure> &items) const;
    //! One rectangle per item, in order, relative to the top left corner.
    QList<QRect> frames(int width, const QList<Measure> &items) const;

    qreal from() const { return m_from; }
    void setFrom(qreal from);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! At the width `from` where it is one, else at the widest preferred width of the items.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<qreal> m_shares;
    int m_spacing;
    qreal m_from;
    bool m_equalHeights;
};
