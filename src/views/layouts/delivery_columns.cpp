/*
 * Lays items out in proportional columns, or stacked when there is too little width. Measuring
 * goes through contentHeight() and placing through setGeometry(); both pick the mode with
 * inColumns() and the column widths with widths(), and must keep doing so or the height asked for
 * will not fit what is placed. Both work on the width inside the margins.
 */
#include "views/layouts/delivery_columns.h"

#include "views/layouts/layout_p.h"

#include <QWidget>

#include <numeric>

DeliveryColumns::DeliveryColumns(QList<qreal> shares, qreal spacing, qreal minWidth, bool stretch, QWidget *parent)
    : ItemLayout(parent)
    , m_shares(std::move(shares))
    , m_spacing(spacing)
    , m_minWidth(minWidth)
    , m_stretch(stretch)
{
    setContentsMargins(0, 0, 0, 0);
}

// With a total of 520, shares 3 and 2 and spacing 20, the inner width is 500 and the columns are
// 300 and 200. The shares must not add up to zero; an empty list gives no widths.
QList<qreal> DeliveryColumns::widths(qreal total, const QList<qreal> &shares, qreal spacing)
{
    const qreal sum = std::accumulate(shares.cbegin(), shares.cend(), 0.0);
    QList<qreal> result;
    const qreal inner = total - spacing * (shares.size() - 1);
    for (const qreal share : shares)
        result.append(share * inner / sum);
    return result;
}

Qt::Orientations DeliveryColumns::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DeliveryColumns::hasHeightForWidth() const
{
    return true;
}

int DeliveryColumns::contentHeight(int width) const
{
    const QList<QLayoutItem *> items = shownItems();
    if (inColumns(width)) {
        const QList<qreal> columns = widths(width, m_shares, m_spacing);
        int height = 0;
        // Items beyond the shares get no column and so do not count towards the height. Widths are
        // rounded down because placement may give a column of 150.6 either 150 or 151, and
        // wrapping text must not be measured wider than it will be.
        for (qsizetype i = 0; i < qMin(items.size(), columns.size()); ++i)
            height = qMax(height, heightAt(items.at(i), qFloor(columns.at(i))));
        return height;
    }
    // Without this return, an empty layout would count minus one gap and report a negative height.
    if (items.isEmpty())
        return 0;
    int height = qRound(m_spacing * (items.size() - 1));
    for (const QLayoutItem *item : items)
        height += heightAt(item, width);
    return height;
}

int DeliveryColumns::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return contentHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize DeliveryColumns::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounding up keeps the hint in column mode: a minimum of 599.5 becomes 600, while 599 would
    // be measured as a stack.
    const int width = qCeil(m_minWidth);
    return {width + margins.left() + margins.right(), contentHeight(width) + margins.top() + margins.bottom()};
}

QSize DeliveryColumns::minimumSize() const
{
    return shownMinimumWidth();
}

void DeliveryColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    if (!inColumns(area.width())) {
        int y = area.top();
        for (QLayoutItem *item : items) {
            const int height = heightAt(item, area.width());
            item->setGeometry(QRect(area.left(), y, area.width(), height));
            y += height + qRound(m_spacing);
        }
        return;
    }
    const QList<qreal> columns = widths(area.width(), m_shares, m_spacing);
    // The position stays fractional and only the edges are rounded, so errors do not add up: three
    // equal shares of 100 without spacing have edges at 0, 33, 67 and 100, giving widths of 33, 34
    // and 33.
    qreal x = area.left();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QLayoutItem *item = items.at(i);
        // An item without a share is given an empty rectangle, which takes it out of sight without
        // changing its visibility.
        if (i >= columns.size()) {
            item->setGeometry(QRect(area.topLeft(), QSize(0, 0)));
            continue;
        }
        // Columns are rounded at both edges so neighbours neither overlap nor leave a gap.
        const int left = qRound(x);
        const int width = qRound(x + columns.at(i)) - left;
        // Only with stretch does the height of the whole area come into play; otherwise each item
        // keeps the height its own width calls for.
        const int height = m_stretch ? heightTaken(item, width, area.height()) : heightAt(item, width);
        item->setGeometry(QRect(left, area.top(), width, height));
        x += columns.at(i) + m_spacing;
    }
}

// The maximum size is lifted because an earlier limit would still cap a widget whose policy is to
// expand. The content is aligned only if the widget already has its layout, so this must be called
// after the layout is set.
void deliveryFill(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QLayout *content = widget->layout())
        content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}
