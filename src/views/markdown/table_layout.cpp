/*
 * Arranges cells in rows of m_columns and sizes them from the available width. widths() shares
 * that width out, edges() rounds the result to pixel edges and rowHeights() measures the rows
 * between them. sizeFor() and setGeometry() both follow this path, so the size asked for matches
 * the placement. The placement also stores the edges for whoever draws the lines.
 */
#include "views/markdown/table_layout.h"

#include "views/layouts/layout_p.h"

#include <cmath>

TableLayout::TableLayout(int columns, QList<qreal> narrowest, bool fill, QWidget *parent)
    : ItemLayout(parent)
    , m_columns(columns)
    , m_narrowest(std::move(narrowest))
    , m_fill(fill)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

void TableLayout::setAvailableWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    invalidate();
}

QList<qreal> TableLayout::widths(const QList<qreal> &natural, const QList<qreal> &narrowest, qreal width,
                                 bool fill, qreal cap)
{
    QList<qreal> low;
    qreal sum = 0;
    qreal lowSum = 0;
    for (qsizetype c = 0; c < natural.size(); ++c) {
        // value() gives 0 for a column without an entry, which may then shrink to nothing.
        low.append(qMin(natural[c], narrowest.value(c)));
        sum += natural[c];
        lowSum += low[c];
    }
    if (width <= 0 || sum <= 0)
        return natural;
    // For N = {100, 300} and narrowest = {80, 120}, L adds up to 200 and N to 400. A width of 500
    // gives {125, 375} with fill; 300 gives {90, 210}; 150 gives {100, 240}, wider than asked. The
    // last branch can't divide by zero, as width lies between lowSum and sum there.
    QList<qreal> result;
    for (qsizetype c = 0; c < natural.size(); ++c) {
        if (width >= sum)
            result.append(fill ? natural[c] + (width - sum) * natural[c] / sum : natural[c]);
        else if (lowSum >= width)
            result.append(qMax(low[c], qMin(natural[c], cap)));
        else
            result.append(low[c] + (natural[c] - low[c]) * (width - lowSum) / (sum - lowSum));
    }
    return result;
}

// Callers must rule out m_columns < 1 first, since the column of a cell is found by a modulo.
QList<int> TableLayout::edges(int width) const
{
    QList<qreal> natural(m_columns, 0);
    for (int i = 0; i < count(); ++i)
        natural[i % m_columns] = qMax(natural[i % m_columns], qreal(itemAt(i)->sizeHint().width()));
    QList<int> xs{0};
    qreal x = 0;
    for (const qreal column : widths(natural, m_narrowest, width, m_fill)) {
        // The running sum is rounded, not each width, so errors don't add up: three columns of
        // 33.4 end at 33, 67 and 100, not 99.
        x += column;
        xs.append(int(std::lround(x)));
    }
    return xs;
}

QList<int> TableLayout::rowHeights(const QList<int> &columnEdges) const
{
    QList<int> heights;
    for (int i = 0; i < count(); ++i) {
        const int column = i % m_columns;
        if (column == 0)
            heights.append(0);
        heights.last() = qMax(heights.last(), heightAt(itemAt(i), columnEdges[column + 1] - columnEdges[column]));
    }
    return heights;
}

QSize TableLayout::sizeFor(int width) const
{
    if (m_columns < 1)
        return {0, 0};
    const QList<int> xs = edges(width);
    int height = 0;
    for (const int row : rowHeights(xs))
        height += row;
    return {xs.last(), height};
}

QSize TableLayout::sizeHint() const
{
    return sizeFor(m_width);
}

QSize TableLayout::minimumSize() const
{
    return sizeFor(m_width);
}

void TableLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Cleared first, so a table without columns leaves no stale edges behind.
    m_xs.clear();
    m_ys.clear();
    if (m_columns < 1)
        return;
    m_xs = edges(m_width);
    m_ys = {0};
    for (const int row : rowHeights(m_xs))
        m_ys.append(m_ys.last() + row);
    for (int i = 0; i < count(); ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        const int width = m_xs[column + 1] - m_xs[column];
        const int rowHeight = m_ys[row + 1] - m_ys[row];
        QLayoutItem *item = itemAt(i);
        const int height = qMin(rowHeight, heightAt(item, width));
        item->setGeometry(QRect(rect.x() + m_xs[column], rect.y() + m_ys[row] + (rowHeight - height) / 2, width,
                                height));
    }
}
