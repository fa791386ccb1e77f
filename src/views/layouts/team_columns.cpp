/*
 * Places items in weighted columns from a given width on and stacks them below it. One routine,
 * arrange, does both the measuring and the placing: heightForWidth runs it with placing off,
 * setGeometry runs it with placing on. The two calls therefore choose between columns and stack by
 * the same test on the width inside the margins.
 */
#include "views/layouts/team_columns.h"

#include "views/layouts/layout_p.h"

#include <utility>

TeamColumns::TeamColumns(QList<qreal> shares, qreal spacing, qreal wide, QWidget *parent)
    : ItemLayout(parent)
    , m_shares(std::move(shares))
    , m_spacing(spacing)
    , m_wide(wide)
{
    setContentsMargins(0, 0, 0, 0);
}

bool TeamColumns::sideBySide(qreal width) const
{
    return width >= m_wide;
}

QList<qreal> TeamColumns::widths(qreal width) const
{
    QList<qreal> result;
    if (m_shares.isEmpty())
        return result;
    qreal sum = 0;
    for (qreal share : m_shares)
        sum += share;
    // Shares 1, 1 and 2 with spacing 10 at width 420 leave 400 after two gaps, which gives 100,
    // 100 and 200.
    const qreal usable = width - m_spacing * qreal(m_shares.size() - 1);
    for (qreal share : m_shares)
        result.append(share * usable / sum);
    return result;
}

Qt::Orientations TeamColumns::expandingDirections() const
{
    return Qt::Horizontal;
}

bool TeamColumns::hasHeightForWidth() const
{
    return true;
}

int TeamColumns::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top()
        + margins.bottom();
}

QSize TeamColumns::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = qCeil(m_wide) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize TeamColumns::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem *item : items()) {
        if (!item->isEmpty())
            width = qMax(width, item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    // The height is left at the margins, since the height the items need depends on the width and
    // is answered by heightForWidth.
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void TeamColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int TeamColumns::arrange(const QRect &area, bool place) const
{
    const int width = area.width();
    if (sideBySide(width)) {
        const QList<qreal> columns = widths(width);
        // Either list may be the longer one: spare columns stay empty and spare items are skipped.
        const qsizetype paired = qMin(columns.size(), items().size());
        int height = 0;
        for (qsizetype i = 0; i < paired; ++i) {
            // A hidden item adds no height, yet the placing loop below still steps over its
            // column, so later items don't shift.
            if (!items().at(i)->isEmpty())
                height = qMax(height, heightAt(items().at(i), qRound(columns.at(i))));
        }
        if (place) {
            // Edges are rounded, not widths, so the gaps stay even.
            qreal x = area.left();
            for (qsizetype i = 0; i < paired; ++i) {
                const int left = qRound(x);
                // With columns 100.5 wide and 10 apart from x = 0, the first ends at 101 and the
                // second runs from 111 to 211.
                const int right = qRound(x + columns.at(i));
                // Takes the height of the area, not the measured one, so items stretch to whatever
                // the layout was given.
                items().at(i)->setGeometry(QRect(left, area.top(), right - left, area.height()));
                x += columns.at(i) + m_spacing;
            }
        }
        return height;
    }
    int y = area.top();
    // The gap goes before each shown item but the first, so hidden items leave no double gap and
    // none trails at the end.
    bool first = true;
    for (QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        if (!first)
            y += qRound(m_spacing);
        first = false;
        const int height = heightAt(item, width);
        if (place)
            item->setGeometry(QRect(area.left(), y, width, height));
        y += height;
    }
    return y - area.top();
}
