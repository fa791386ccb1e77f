#pragma once

#include "views/layouts/item_layout.h"

#include <QRectF>

#include <functional>

//! Two items side by side in the proportion `lead` : `trail`, `spacing` apart, once the
//! width reaches 832; below it, or with any other number of items, every item stacked at
//! the full width, `spacing` apart. Each item keeps its own height; both columns start at
//! the top. Hidden items take no place.
class QualityColumns : public ItemLayout
{
    Q_OBJECT
public:
    //! The width from which two items stand side by side; also the width measured when none is given.
    static constexpr qreal breakpoint = 832;

    //! The height an item needs at a width.
    using Measure = std::function<qreal(qreal)>;

    QualityColumns(qreal lead, qreal trail, qreal spacing, QWidget *parent = nullptr);

    //! One rectangle per item, in order, relative to the top left corner, at `width`
    //! (a width that is not a number stacks).
    QList<QRectF> frames(qreal width, const QList<Measure> &items) const;
    //! The height the rectangles of `frames` take: the lowest bottom edge, 0 without items.
    static qreal height(const QList<QRectF> &frames);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! At the breakpoint's width.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<Measure> measures() const;

    qreal m_lead;
    qreal m_trail;
    qreal m_spacing;
};
