/*
 * Keeps a side item beside the main one while there is room, and wraps it underneath otherwise.
 * mainWidth makes that decision from the width and the side item's preferred width. arrange
 * follows it in both of its roles, measuring for heightForWidth and placing for setGeometry, so
 * the reported height belongs to the arrangement that is then shown. With a single shown item, the
 * main one gets the full width.
 */
#include "views/layouts/trailing_or_below.h"

#include "views/layouts/layout_p.h"

TrailingOrBelow::TrailingOrBelow(int spacing, int minMain, Qt::Alignment align, int below, int indent, QWidget *parent)
    : ItemLayout(parent)
    , m_minMain(minMain)
    , m_align(align)
    , m_below(below)
    , m_indent(indent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

std::optional<int> TrailingOrBelow::mainWidth(int width, int sideWidth) const
{
    // At width 400, a side item of 100 and spacing 12 leave 288: enough for a minimum of 280,
    // while a minimum of 300 makes the side item wrap.
    const int main = width - sideWidth - spacing();
    if (main >= m_minMain)
        return main;
    return std::nullopt;
}

QLayoutItem *TrailingOrBelow::mainItem() const
{
    return items().isEmpty() ? nullptr : items().first();
}

QLayoutItem *TrailingOrBelow::sideItem() const
{
    if (items().size() < 2 || items().at(1)->isEmpty())
        return nullptr;
    return items().at(1);
}

Qt::Orientations TrailingOrBelow::expandingDirections() const
{
    return Qt::Horizontal;
}

bool TrailingOrBelow::hasHeightForWidth() const
{
    return true;
}

int TrailingOrBelow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top()
        + margins.bottom();
}

QSize TrailingOrBelow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    if (const QLayoutItem *main = mainItem())
        width = main->sizeHint().width();
    if (const QLayoutItem *side = sideItem())
        width += spacing() + side->sizeHint().width();
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize TrailingOrBelow::minimumSize() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    if (const QLayoutItem *main = mainItem())
        width = main->minimumSize().width();
    // At the least width the side item sits below, so the wider of the two counts, not their sum:
    // a main item of 200 and a side item of 150 indented by 20 need 200.
    if (const QLayoutItem *side = sideItem())
        width = qMax(width, m_indent + side->minimumSize().width());
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void TrailingOrBelow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int TrailingOrBelow::arrange(const QRect &area, bool place) const
{
    QLayoutItem *main = mainItem();
    // There is no main item only when the layout is empty.
    if (!main)
        return 0;
    QLayoutItem *side = sideItem();
    const int width = area.width();
    if (!side) {
        const int height = heightAt(main, width);
        if (place)
            main->setGeometry(QRect(area.topLeft(), QSize(width, height)));
        return height;
    }
    // On a shared line the side item gets exactly its preferred size; the main item absorbs the
    // changes in width.
    const QSize end = side->sizeHint();
    if (const std::optional<int> mainWidth = this->mainWidth(width, end.width())) {
        const int m = heightAt(main, *mainWidth);
        const int line = qMax(m, end.height());
        if (place) {
            const auto offset = [&](int height) {
                if (m_align & Qt::AlignTop)
                    return 0;
                if (m_align & Qt::AlignBottom)
                    return line - height;
                return (line - height) / 2;
            };
            main->setGeometry(QRect(area.left(), area.top() + offset(m), *mainWidth, m));
            // QRect::right() is left + width - 1, so the 1 is added back to make the side item end
            // flush with the area.
            side->setGeometry(QRect(QPoint(area.right() + 1 - end.width(), area.top() + offset(end.height())), end));
        }
        return line;
    }
    const int m = heightAt(main, width);
    // Clamped because an area narrower than the indent would otherwise give a negative width.
    const QSize s = measuredWithin(side, qMax(0, width - m_indent));
    if (place) {
        main->setGeometry(QRect(area.topLeft(), QSize(width, m)));
        side->setGeometry(QRect(QPoint(area.left() + m_indent, area.top() + m + m_below), s));
    }
    // The gap `below` is part of the height, just as the placement above uses it.
    return m + m_below + s.height();
}
