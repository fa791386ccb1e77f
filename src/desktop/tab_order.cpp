#include "desktop/tab_order.h"

#include "views/controls/scroll_into_view.h"

#include <QApplication>
#include <QWidget>

namespace {

bool isStop(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
        && !widget->focusProxy();
}

qsizetype regionOf(const QList<QWidget *> &regions, const QWidget *widget)
{
    for (qsizetype i = 0; i < regions.size(); ++i) {
        if (regions.at(i) && (regions.at(i) == widget || regions.at(i)->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

} // namespace

QWidget *nextTabStop(const QList<QWidget *> &regions, const QWidget *from, bool forward)
{
    if (!from || regionOf(regions, from) < 0)
        return nullptr;
    // The window's chain, sorted into its regions; within one, the chain's own order.
    QList<QList<QWidget *>> byRegion(regions.size());
    QWidget *window = from->window();
    for (QWidget *widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (!isStop(widget))
            continue;
        if (const qsizetype region = regionOf(regions, widget); region >= 0)
            byRegion[region].append(widget);
    }
    QList<QWidget *> stops;
    for (const QList<QWidget *> &region : byRegion)
        stops.append(region);
    if (stops.isEmpty())
        return nullptr;
    const qsizetype at = stops.indexOf(const_cast<QWidget *>(from));
    const qsizetype count = stops.size();
    if (at < 0) {
        // From a widget that is no stop itself (a focused list's child, say): the first
        // stop of its region or the next.
        const qsizetype region = regionOf(regions, from);
        for (qsizetype i = 0; i < count; ++i) {
            if (regionOf(regions, stops.at(i)) >= region)
                return forward ? stops.at(i) : stops.at((i - 1 + count) % count);
        }
        // Past the last stop: on round to the first, or back to the last.
        return forward ? stops.first() : stops.last();
    }
    return stops.at(((at + (forward ? 1 : -1)) % count + count) % count);
}

QWidget *stopNear(const QWidget *hidden)
{
    const QWidget *home = hidden->parentWidget();
    while (home && !home->isVisible())
        home = home->parentWidget();
    for (; home; home = home->parentWidget()) {
        for (QWidget *widget = hidden->nextInFocusChain(); widget != hidden; widget = widget->nextInFocusChain()) {
            if (isStop(widget) && home->isAncestorOf(widget))
                return widget;
        }
    }
    return nullptr;
}

bool focusByRegion(const QList<QWidget *> &regions, bool forward)
{
    QWidget *from = QApplication::focusWidget();
    if (from && (!from->isVisible() || !from->isEnabled())) {
        // The focused widget is going (a form closed, a page rebuilt) or turned off (a
        // button busy with its write): the keyboard stays near it, and no ring shows for
        // a move the user didn't make.
        if (QWidget *near = stopNear(from)) {
            near->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    QWidget *target = nextTabStop(regions, from, forward);
    if (!target)
        return false;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(target);
    return true;
}
