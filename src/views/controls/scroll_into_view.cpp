/*
 * Climbs the parent chain, so inner areas have scrolled before outer ones look for the widget.
 */
#include "views/controls/scroll_into_view.h"

#include <QScrollArea>

void scrollIntoView(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            scroll->ensureWidgetVisible(widget);
    }
}
