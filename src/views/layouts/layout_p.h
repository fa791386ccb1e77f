#pragma once

#include <QLayoutItem>

//! The height an item needs at a given width.
inline int heightAt(const QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

//! An item's size within a line `width` wide: its preferred size, or when that is
//! wider, the width itself with the height the item needs at it.
inline QSize measuredWithin(const QLayoutItem *item, int width)
{
    const QSize ideal = item->sizeHint();
    if (ideal.width() <= width)
        return ideal;
    return {width, heightAt(item, width)};
}

//! The height an item takes of `offered` at a width: all of it when it grows
//! vertically, else the height it needs.
inline int heightTaken(const QLayoutItem *item, int width, int offered)
{
    return item->expandingDirections() & Qt::Vertical ? offered : heightAt(item, width);
}
