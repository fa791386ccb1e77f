/*
 * Lets a widget cover more than its layout's rectangle: setGeometry adds the outset before the
 * widget is placed, and the size queries and geometry take it off again, so the layout reckons
 * with the smaller rectangle throughout.
 */
#include "views/layouts/outset_item.h"

#include <algorithm>

OutsetItem::OutsetItem(QWidget *widget, const QMargins &outset)
    : QWidgetItem(widget)
    , m_outset(outset)
{
}

QSize OutsetItem::sizeHint() const
{
    return taken(QWidgetItem::sizeHint());
}

QSize OutsetItem::minimumSize() const
{
    return taken(QWidgetItem::minimumSize());
}

int OutsetItem::heightForWidth(int width) const
{
    const int height = QWidgetItem::heightForWidth(width + m_outset.left() + m_outset.right());
    // A negative height means the widget has none for a width, so it passes through instead of
    // being clamped to 0.
    return height < 0 ? height : std::max(0, height - m_outset.top() - m_outset.bottom());
}

void OutsetItem::setGeometry(const QRect &rect)
{
    QWidgetItem::setGeometry(rect.marginsAdded(m_outset));
}

QRect OutsetItem::geometry() const
{
    return QWidgetItem::geometry().marginsRemoved(m_outset);
}

QSize OutsetItem::taken(const QSize &size) const
{
    return {std::max(0, size.width() - m_outset.left() - m_outset.right()),
            std::max(0, size.height() - m_outset.top() - m_outset.bottom())};
}
