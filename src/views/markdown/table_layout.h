#pragma once

#include "views/layouts/item_layout.h"

#include <QList>

//! A grid of cells, `columns` to a row in the order they were added. Column widths
//! start from each column's natural width (its widest cell on one line) and follow
//! the width the table may take (widths()); rows are as high as their tallest cell at
//! those widths, and a shorter cell is centred in its row. The layout's own size
//! follows from the available width alone, never from the rectangle it is given.
class TableLayout : public ItemLayout
{
    Q_OBJECT
public:
    //! \a narrowest: per column, the least width it should get.
    TableLayout(int columns, QList<qreal> narrowest, bool fill, QWidget *parent = nullptr);

    //! The width the table may take; 0 while it is not known.
    void setAvailableWidth(int width);
    int availableWidth() const { return m_width; }

    //! Column widths for natural widths N, low widths L = min(N, narrowest) and the
    //! available width W: N when W or the sum of N is 0; when N fits, N (or, with
    //! `fill`, N stretched in proportion to add up to W); when even L does not fit,
    //! each column's N capped at `cap` but never below its L; otherwise each column
    //! gives up width in proportion to how far it lies above its L, adding up to W.
    static QList<qreal> widths(const QList<qreal> &natural, const QList<qreal> &narrowest, qreal width, bool fill,
                               qreal cap = 240);

    //! The table's size for an available width.
    QSize sizeFor(int width) const;
    //! Where the columns and rows begin and end, from the last placement: columns + 1
    //! and rows + 1 edges, relative to the layout's rectangle.
    const QList<int> &columnEdges() const { return m_xs; }
    const QList<int> &rowEdges() const { return m_ys; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override;

private:
    //! Rounded column edges for an available width.
    QList<int> edges(int width) const;
    QList<int> rowHeights(const QList<int> &columnEdges) const;

    int m_columns;
    QList<qreal> m_narrowest;
    bool m_fill;
    int m_width = 0;
    QList<int> m_xs;
    QList<int> m_ys;
};
