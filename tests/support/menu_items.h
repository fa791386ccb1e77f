#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace TestSupport {

//! The texts of a menu's actions in order, sections and separators included.
inline QStringList menuTexts(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->text());
    return result;
}

//! The first action of \a menu titled \a text; null when there is none.
inline QAction *menuItem(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace TestSupport
