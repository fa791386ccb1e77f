/*
 * Builds a table in three steps: it collects the rows, measures the longest word of each column
 * and fills a TableLayout with one text view per cell. The cells sit on a TableGrid inside a
 * SideScroll. The scroller reports the available width to the layout, the layout places the cells,
 * and the grid paints its lines from the edges of that placement.
 */
#include "views/markdown/table_view.h"

#include "views/controls/side_scroll.h"
#include "views/markdown/markdown_styles.h"
#include "views/markdown/table_layout.h"
#include "views/markdown/text_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using Color::Token;
using Markdown::Kind;

namespace {

//! Paints the header's tint, the cell lines and the outline under the cells.
class TableGrid : public QWidget
{
public:
    TableGrid(const MarkdownStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Valid because TableView installs a TableLayout on the grid.
        const auto *grid = static_cast<TableLayout *>(layout());
        const QList<int> &xs = grid->columnEdges();
        const QList<int> &ys = grid->rowEdges();
        // Fewer than two edges means that there is no column or no row, or that nothing has been
        // placed yet; ys[1] below needs this check.
        if (xs.size() < 2 || ys.size() < 2)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, xs.last(), ys[1]), m_styles.colors[Token::hover]);
        QPen line(m_styles.colors[Token::line], m_styles.cellLine * 2); // half of it falls outside each cell
        painter.setPen(line);
        // The first and last edges are left out here and in the loop over the rows: the outline
        // covers them.
        for (qsizetype i = 1; i + 1 < xs.size(); ++i)
            painter.drawLine(QPointF(xs[i], 0), QPointF(xs[i], ys.last()));
        for (qsizetype i = 1; i + 1 < ys.size(); ++i)
            painter.drawLine(QPointF(0, ys[i]), QPointF(xs.last(), ys[i]));
        painter.setPen(QPen(m_styles.colors[Token::lineStrong], 1));
        // Half a pixel in, so that the one-pixel pen fills the outermost pixels instead of
        // straddling the border of the widget.
        painter.drawRect(QRectF(0.5, 0.5, xs.last() - 1, ys.last() - 1));
    }

private:
    const MarkdownStyles &m_styles;
};

} // namespace

TableView::TableView(Markdown::Node table, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
{
    const MarkdownScaleStyle &look = styles.at(scale);
    QFont head = look.cell;
    head.setWeight(QFont::DemiBold);

    QList<QList<Markdown::Node>> rows;
    bool header = false;
    for (const Markdown::Node &row : table.children()) {
        if (row.kind() != Kind::tableRow)
            continue;
        // Only the first row can be the header.
        if (rows.isEmpty())
            header = row.isHeaderRow();
        rows.append(row.children());
    }
    qsizetype columns = 0;
    for (const QList<Markdown::Node> &cells : rows)
        columns = qMax(columns, cells.size());

    const int insets = 2 * styles.cellInsetX;
    QList<qreal> narrowest(columns, 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Measured in the font the cell is drawn in: a semibold header word can be wider than the
        // same word in the body.
        const QFont &font = header && r == 0 ? head : look.cell;
        // A word 60 wide with insets of 12 on each side asks for 60 + 24 + 2 = 86.
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            narrowest[c] = qMax(narrowest[c], qreal(longestWord(rows[r][c].plainText(), font) + insets + 2));
    }

    auto *grid = new TableGrid(styles, this);
    m_layout = new TableLayout(int(columns), narrowest, look.tableFill, grid);
    const QMargins cellInsets(styles.cellInsetX, styles.cellInsetY, styles.cellInsetX, styles.cellInsetY);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QFont &font = header && r == 0 ? head : look.cell;
        // Runs to the widest row's count, not this row's. The layout finds a cell's column from
        // its position alone, so in a table of three columns a row of two without its empty cell
        // would pull the next row's first cell up.
        for (qsizetype c = 0; c < columns; ++c) {
            const Inline::Runs runs = c < rows[r].size() ? Inline::render(rows[r][c], styles) : Inline::Runs();
            m_layout->addWidget(textView(runs, {font, styles.colors[Token::ink], 0, true, cellInsets}, scale, grid));
        }
    }

    m_scroll = new SideScroll(grid, look.tableFade, styles.fadeWidth, this);
    // Lets the scroller ask for the size at a width without setting that width on the layout.
    m_scroll->setMeasure([layout = m_layout](int width) { return layout->sizeFor(width); });
    connect(m_scroll, &SideScroll::availableWidthChanged, m_layout, &TableLayout::setAvailableWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
}

int TableView::longestWord(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal longest = 0;
    qsizetype start = -1;
    // Goes one step past the end, which counts as a space, so that a word at the very end is
    // measured too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0)
            start = i;
        else if (space && start >= 0) {
            longest = qMax(longest, std::ceil(metrics.horizontalAdvance(text.sliced(start, i - start))));
            start = -1;
        }
    }
    return int(longest);
}
