#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace TestSupport {

//! The visible, enabled widgets under \a root that the Tab key stops at.
inline QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(root) && widget->isEnabled()
            && !widget->focusProxy())
            stops.append(widget);
    }
    return stops;
}

//! Those of \a widgets whose look changes, or not (\a changes false), when focus arrives
//! for \a reason, each as its class and accessible name. Focus first goes to their window.
inline QStringList focusLooks(const QList<QWidget *> &widgets, Qt::FocusReason reason, bool changes)
{
    QStringList found;
    for (QWidget *widget : widgets) {
        widget->window()->setFocus(Qt::OtherFocusReason);
        const QImage before = widget->grab().toImage();
        widget->setFocus(reason);
        const QImage after = widget->grab().toImage();
        if ((before != after) == changes)
            found.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->accessibleName());
    }
    return found;
}

} // namespace TestSupport
