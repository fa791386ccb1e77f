/*
 * Filters key events so that an unmodified Return or Enter on a focused tool button clicks it and
 * goes no further.
 */
#include "views/controls/return_presses.h"

#include <QKeyEvent>
#include <QToolButton>

bool ReturnPresses::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *button = qobject_cast<QToolButton *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!button || !button->hasFocus() || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Accepting the ShortcutOverride makes Qt send the key on as a key press instead of triggering
    // a shortcut; the click waits for that press.
    event->accept();
    // Repeats of a held key are swallowed without another click.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        button->animateClick();
    return true;
}
