/*
 * Draws a menu in which chosen actions stand out in a warning colour. addDestructiveAction() marks
 * an action with a dynamic property, and initStyleOption() reads the mark back and recolours that
 * item's text.
 */
#include "views/controls/context_menu.h"

#include <QStyleOptionMenuItem>

namespace {

const char *const destructiveProperty = "destructive";

} // namespace

ContextMenu::ContextMenu(const QColor &destructive, QWidget *parent)
    : QMenu(parent)
    , m_destructive(destructive)
{
}

QAction *ContextMenu::addDestructiveAction(const QString &text)
{
    QAction *action = addAction(text);
    action->setProperty(destructiveProperty, true);
    return action;
}

bool ContextMenu::isDestructive(const QAction *action)
{
    // An action without the mark has an invalid property value, which reads as false.
    return action->property(destructiveProperty).toBool();
}

void ContextMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    // Must come first: it fills in the option, palette included, and would overwrite colours set
    // earlier.
    QMenu::initStyleOption(option, action);
    // A disabled item keeps the style's disabled look; a highlighted one its highlight.
    if (!isDestructive(action) || !action->isEnabled())
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            option->palette.setColor(group, role, m_destructive);
    }
}
