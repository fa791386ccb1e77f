/*
 * Draws a placeholder page with a title, a subtitle, a row of tiles and outlined cards, their
 * sizes and counts taken from the style. The blocks sit in m_column, which no layout manages:
 * resizeEvent() places it by hand, and the page's size hints are the column's. The page and its
 * cards keep references to the style, so it must outlive them.
 */
#include "views/controls/page_skeleton.h"

#include "views/controls/skeleton.h"
#include "views/theme/control_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Returns a block without a parent; the layout it is added to gives it one.
Skeleton *block(const SkeletonStyle &style, const SkeletonBlock &block)
{
    return new Skeleton(style, block.width, block.height, block.radius);
}

// A block of placeholder lines inside a rounded hairline border.
class SkeletonCard : public QWidget
{
public:
    SkeletonCard(const PageSkeletonStyle &style, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_style(style)
    {
        auto *layout = new QVBoxLayout(this);
        const int padding = style.cardPadding;
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(style.cardSpacing);
        // A line with a width is kept at the left; one with width 0 gets no alignment, which
        // leaves it free to fill the card's width.
        for (const SkeletonBlock &line : style.cardLines)
            layout->addWidget(block(style.skeleton, line), 0, line.width > 0 ? Qt::AlignLeft : Qt::Alignment());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_style.cardBorder, 1));
        painter.setBrush(Qt::NoBrush);
        // Inside the edge.
        const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The pen is one pixel wide and centred on the path, so the path lies half a pixel inside.
        // The radius shrinks as much: for 12 the path uses 11.5 and the outer edge of the stroke
        // keeps 12.
        painter.drawRoundedRect(edge, m_style.cardRadius - 0.5, m_style.cardRadius - 0.5);
    }

private:
    const PageSkeletonStyle &m_style;
};

} // namespace

PageSkeleton::PageSkeleton(const PageSkeletonStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_column(new QWidget(this))
{
    auto *layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(style.paddingX, style.paddingTop, style.paddingX, 0);
    layout->setSpacing(style.spacing);
    layout->addWidget(block(style.skeleton, style.title), 0, Qt::AlignLeft);
    layout->addWidget(block(style.skeleton, style.subtitle), 0, Qt::AlignLeft);

    auto *tiles = new QHBoxLayout;
    tiles->setContentsMargins(0, style.tileTop, 0, 0);
    tiles->setSpacing(style.tileSpacing);
    for (int i = 0; i < style.tileCount; ++i)
        tiles->addWidget(block(style.skeleton, style.tile));
    layout->addLayout(tiles);

    for (int i = 0; i < style.cardCount; ++i)
        layout->addWidget(new SkeletonCard(style));
    // Takes the spare height, so the blocks stay together at the top.
    layout->addStretch(1);
    setAccessibleName(tr("Loading"));
}

QSize PageSkeleton::sizeHint() const
{
    // The page has no layout of its own, so QWidget would have no size to suggest.
    return m_column->sizeHint();
}

QSize PageSkeleton::minimumSizeHint() const
{
    return m_column->minimumSizeHint();
}

void PageSkeleton::resizeEvent(QResizeEvent *)
{
    // The column is capped and centred: with a maximum of 800, a page 1000 wide puts it at 100,
    // and one 600 wide gives it the full 600 at 0.
    const int width = qMin(this->width(), m_style.maxWidth);
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

void PageSkeleton::paintEvent(QPaintEvent *)
{
    // Fills the whole page, including the sides beyond the column.
    QPainter(this).fillRect(rect(), m_style.background);
}
