#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace TestSupport {

namespace Internal {

inline QString widgetPath(const QObject *object)
{
    QStringList parts;
    for (; object; object = object->parent()) {
        const QString name = object->objectName();
        parts.prepend(QString::fromLatin1(object->metaObject()->className())
                      + (name.isEmpty() ? QString() : QLatin1Char('#') + name));
    }
    return parts.join(QLatin1String(" > "));
}

inline void collectUnnamed(QAccessibleInterface *node, QStringList &found, int depth)
{
    if (!node || depth > 200)
        return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen)
        return;
    if (state.focusable && !state.disabled && node->text(QAccessible::Name).trimmed().isEmpty())
        found.append(widgetPath(node->object()));
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), found, depth + 1);
}

} // namespace Internal

//! The path of each visible, enabled control under \a root that takes keyboard focus
//! but has no accessible name: what a screen reader would announce as nothing.
inline QStringList unnamedControls(QWidget *root)
{
    QStringList found;
    Internal::collectUnnamed(QAccessible::queryAccessibleInterface(root), found, 0);
    return found;
}

} // namespace TestSupport
