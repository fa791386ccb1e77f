#pragma once

#include "views/layouts/item_layout.h"

#include <QRectF>
#include <QSizeF>

#include <functional>

//! Proportional columns: from the width `from` on (0: always; infinity: never) and with
//! two shares or more, the items run in rows of as many columns as there are shares,
//! each column its share of the width the gaps leave; otherwise every item is stacked
//! at the full width. Rows and columns are `spacing` apart. With `stretch`, every item
//! of a row is given the height of the row's tallest item. Geometry is worked out in
//! fractions and rounded only when the items are placed. Hidden items take no place.
class EngColumns : public ItemLayout
{
    Q_OBJECT
public:
    //! An item's height at a width.
    using HeightAt = std::function<qreal(qreal)>;

    EngColumns(qreal from, QList<qreal> fractions, qreal spacing, bool stretch, QWidget *parent = nullptr);

    //! The column widths at `width`: one per share, or the whole width when not in columns.
    QList<qreal> columns(qreal width) const;
    //! One rectangle per item, in order, relative to the top left corner; each item is
    //! measured once, at its column's width.
    QList<QRectF> frames(qreal width, const QList<HeightAt> &items) const;
    //! The size needed at a proposed width; no width, or an infinite one, counts as 0.
    QSizeF fit(qreal width, const QList<HeightAt> &items) const;

    qreal from() const { return m_from; }
    void setFrom(qreal from);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! The size at the widest preferred width of the items.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<HeightAt> measures(const QList<QLayoutItem *> &items) const;

    qreal m_from;
    QList<qreal> m_fractions;
    qreal m_spacing;
    bool m_stretch;
};
