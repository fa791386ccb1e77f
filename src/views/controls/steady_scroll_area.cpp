#include "views/controls/steady_scroll_area.h"

#include <QApplication>

bool SteadyScrollArea::focusNextPrevChild(bool next)
{
    // Qt moves focus on from a widget being hidden while the widget is already invisible.
    if (const QWidget *focus = QApplication::focusWidget(); focus && !focus->isVisible())
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}
