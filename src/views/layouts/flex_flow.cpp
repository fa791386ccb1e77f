/*
 * Flows items into lines like wrapped text, with optional growing and pushing to the right.
 * lines() breaks the children into lines and settles their widths, then frames() measures the
 * heights at those widths and sets the positions. Both are driven by Child values, which
 * children() builds from the shown items and the settings kept per widget in m_values. Size
 * queries and placing all go through frames().
 */
#include "views/layouts/flex_flow.h"

#include "views/layouts/layout_p.h"

#include <QWidget>

QList<FlexFlow::Line> FlexFlow::lines(qreal width, qreal h, const QList<Child> &children)
{
    QList<Line> result;
    Line line;
    qreal used = 0;
    for (int i = 0; i < children.size(); ++i) {
        const Child &child = children.at(i);
        // A basis replaces the preferred width even when it is 0. An item wider than the flow is
        // cut to the full width and so gets a line to itself, unless its neighbours have no width
        // and no gap.
        const qreal item = qMin(width, child.basis.value_or(child.ideal));
        // The first item of a line is accepted without a test, so no empty line arises. With h at
        // 10 and a width of 300, items of 120 break after the second: 250 fits, 380 does not.
        if (!line.isEmpty() && used + h + item > width) {
            result.append(line);
            line.clear();
            used = 0;
        }
        used += (line.isEmpty() ? 0 : h) + item;
        line.append({i, item});
    }
    if (!line.isEmpty())
        result.append(line);

    for (Line &each : result) {
        qreal grow = 0;
        qreal widths = 0;
        for (const Slot &slot : each) {
            grow += children.at(slot.index).grow;
            widths += slot.width;
        }
        // Lines where nothing grows keep their widths; this also avoids dividing by zero.
        if (grow <= 0)
            continue;
        // Two items of 120 in 300 with a gap of 10 leave 50 to spare. With grow values of 1 and 3
        // they gain 12.5 and 37.5, which fills the line.
        const qreal spare = qMax(width - widths - (each.size() - 1) * h, qreal(0));
        for (Slot &slot : each)
            slot.width += children.at(slot.index).grow * spare / grow;
    }
    return result;
}

QList<QRectF> FlexFlow::frames(qreal width, qreal h, qreal v, const QList<Child> &children)
{
    QList<QRectF> result(children.size());
    qreal y = 0;
    for (const Line &line : lines(width, h, children)) {
        QList<qreal> heights;
        qreal lineHeight = 0;
        qreal used = (line.size() - 1) * h;
        for (const Slot &slot : line) {
            heights.append(children.at(slot.index).height(slot.width));
            lineHeight = qMax(lineHeight, heights.last());
            used += slot.width;
        }
        const qreal spare = qMax(width - used, qreal(0));
        // Only the first pushed item of a line opens the gap; those after it follow along. Items
        // of 80 and 60 in 300 with h at 10 leave 150, so a pushed second item starts at 90 + 150 =
        // 240 and ends at 300.
        qsizetype pushed = -1;
        for (qsizetype i = 0; i < line.size() && pushed < 0; ++i) {
            if (children.at(line.at(i).index).pushed)
                pushed = i;
        }
        qreal x = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qreal left = i == pushed ? x + spare : x;
            // Items are centred on their line: one 20 high in a line of 32 sits 6 down.
            result[line.at(i).index] =
                QRectF(left, y + (lineHeight - heights.at(i)) / 2, line.at(i).width, heights.at(i));
            x = left + line.at(i).width + h;
        }
        y += lineHeight + v;
    }
    return result;
}

FlexFlow::FlexFlow(qreal h, qreal v, QWidget *parent)
    : ItemLayout(parent)
    , m_h(h)
    , m_v(v)
{
    setContentsMargins(0, 0, 0, 0);
}

// Only grow and basis are overwritten, so an earlier flexPushed for the same widget stays in
// force.
void FlexFlow::flex(QWidget *child, qreal grow, std::optional<qreal> basis)
{
    Values &values = m_values[child];
    values.grow = grow;
    values.basis = basis;
    invalidate();
}

void FlexFlow::flexPushed(QWidget *child)
{
    m_values[child].pushed = true;
    invalidate();
}

QLayoutItem *FlexFlow::takeAt(int index)
{
    QLayoutItem *item = ItemLayout::takeAt(index);
    // The settings are keyed by the widget's address, so they must go with the item; otherwise a
    // later widget at that address could inherit them.
    if (item && item->widget())
        m_values.remove(item->widget());
    return item;
}

QList<FlexFlow::Child> FlexFlow::children(const QList<QLayoutItem *> &shown) const
{
    QList<Child> result;
    result.reserve(shown.size());
    for (const QLayoutItem *item : shown) {
        // Items without settings of their own, or without a widget, get default values here.
        const Values values = m_values.value(const_cast<QLayoutItem *>(item)->widget());
        result.append({qreal(item->sizeHint().width()), values.basis, values.grow, values.pushed,
                       [item](qreal width) { return qreal(heightAt(item, qRound(width))); }});
    }
    return result;
}

Qt::Orientations FlexFlow::expandingDirections() const
{
    return {};
}

bool FlexFlow::hasHeightForWidth() const
{
    return true;
}

int FlexFlow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    qreal height = 0;
    for (const QRectF &frame : frames(width - margins.left() - margins.right(), m_h, m_v, children(shownItems())))
        height = qMax(height, frame.bottom());
    return qCeil(height) + margins.top() + margins.bottom();
}

// The width tried has one h more than the preferred widths and their gaps need, so all items share
// one line unless a basis is wider than its item's preferred width.
QSize FlexFlow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QList<Child> all = children(shownItems());
    qreal width = 0;
    for (const Child &child : all)
        width += child.ideal + m_h;
    qreal right = 0;
    qreal bottom = 0;
    for (const QRectF &frame : frames(width, m_h, m_v, all)) {
        right = qMax(right, frame.right());
        bottom = qMax(bottom, frame.bottom());
    }
    return {qCeil(right) + margins.left() + margins.right(), qCeil(bottom) + margins.top() + margins.bottom()};
}

QSize FlexFlow::minimumSize() const
{
    // Each item gets the smaller of the line and its own width: none widens the flow.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FlexFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    const QList<QRectF> placed = frames(area.width(), m_h, m_v, children(items));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRectF &frame = placed.at(i);
        // The size is rounded on its own, not from the edges, so the width given is the rounded
        // width that children() measured the height at.
        items.at(i)->setGeometry(QRect(QPoint(area.left() + qRound(frame.x()), area.top() + qRound(frame.y())),
                                       QSize(qRound(frame.width()), qRound(frame.height()))));
    }
}
