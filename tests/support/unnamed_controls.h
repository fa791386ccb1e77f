#pragma once

#include <QAbstractButton>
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

inline void collectStateless(QAccessibleInterface *node, QStringList &found, int depth)
{
    if (!node || depth > 200)
        return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen)
        return;
    const auto *button = qobject_cast<const QAbstractButton *>(node->object());
    const QAccessible::Role role = node->role();
    const bool checkable = (button && button->isCheckable()) || role == QAccessible::CheckBox
        || role == QAccessible::RadioButton;
    if (checkable && (!state.checkable || (button && bool(state.checked) != button->isChecked())))
        found.append(widgetPath(node->object()));
    for (int i = 0; i < node->childCount(); ++i)
        collectStateless(node->child(i), found, depth + 1);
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

//! The path of each visible checkable control under \a root (a toggle, a check box, a
//! ticked row) whose accessible state does not say it is checkable, or says checked
//! when it is not, or the other way round: a screen reader would not hear its state.
inline QStringList statelessToggles(QWidget *root)
{
    QStringList found;
    Internal::collectStateless(QAccessible::queryAccessibleInterface(root), found, 0);
    return found;
}

} // namespace TestSupport
