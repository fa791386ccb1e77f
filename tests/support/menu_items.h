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

//! What a menu draws for an item's \a text: "&&" shows as "&"; a lone "&" marks the next
//! letter as the item's shortcut and doesn't show.
inline QString shownMenuText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && ++i == text.size())
            break;
        shown.append(text.at(i));
    }
    return shown;
}

//! The texts of a menu's actions as the menu draws them.
inline QStringList shownMenuTexts(const QMenu *menu)
{
    QStringList result;
    for (const QString &text : menuTexts(menu))
        result.append(shownMenuText(text));
    return result;
}

} // namespace TestSupport
