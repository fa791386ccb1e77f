/*
 * Wraps items onto lines in one pass, arrange(), which either just measures or also moves the
 * items. The size queries run it on a trial rectangle and setGeometry() on the real one, so
 * measured height and placement follow the same line breaks.
 */
#include "views/layouts/flow_layout.h"

#include "views/layouts/layout_p.h"

#include <limits>

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : ItemLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false).height();
}

QSize FlowLayout::sizeHint() const
{
    // Half the largest int is wide enough to hold the items on one line and leaves room for adding
    // widths and margins to it.
    return arrange(QRect(0, 0, std::numeric_limits<int>::max() / 2, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items()) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int gap = spacing();
    const int lineWidth = qMax(0, area.width());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int widest = 0;
    bool any = false;
    for (QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        const QSize size = measuredWithin(item, lineWidth);
        // With a line of 100 and a gap of 10, an item 60 wide puts x at 70: a next one of 30 ends
        // at 100 and stays, one of 31 wraps.
        if (x > 0 && x + size.width() > lineWidth) {
            y += lineHeight + gap;
            x = 0;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(area.topLeft() + QPoint(x, y), size));
        // Taken before x moves past the gap, so the gap after a line's last item does not count.
        widest = qMax(widest, x + size.width());
        lineHeight = qMax(lineHeight, size.height());
        x += size.width() + gap;
        any = true;
    }
    if (!any)
        return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    return {qMin(lineWidth, widest) + margins.left() + margins.right(),
            y + lineHeight + margins.top() + margins.bottom()};
}
