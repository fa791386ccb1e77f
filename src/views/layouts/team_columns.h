#pragma once

#include "views/layouts/item_layout.h"

#include <QList>

//! Proportional columns that stack when narrow. From `wide` up, item i sits in column i,
//! shares[i] of the width left after the gaps, `spacing` apart; every column gets the
//! whole row height and the row is as tall as its tallest item. Below `wide` the items
//! stack at the full width, `spacing` apart. The gaps count from the shares, so a share
//! without an item keeps its column empty; items beyond the shares are not placed side by
//! side. A hidden item keeps its column but takes no place in the stack.
class TeamColumns : public ItemLayout
{
    Q_OBJECT
public:
    TeamColumns(QList<qreal> shares, qreal spacing, qreal wide, QWidget *parent = nullptr);

    //! Whether the items sit side by side at `width` (at least `wide`).
    bool sideBySide(qreal width) const;
    //! The column widths at a total `width`.
    QList<qreal> widths(qreal width) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! Side by side at exactly `wide`.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    //! Places the items within `area` (or only measures, when `place` is false);
    //! returns the height used.
    int arrange(const QRect &area, bool place) const;

    QList<qreal> m_shares;
    qreal m_spacing;
    qreal m_wide;
};
