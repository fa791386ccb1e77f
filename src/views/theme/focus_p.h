#pragma once

#include <QFocusEvent>

//! Whether focus arrived from the keyboard, so a focus mark should show (a click
//! or a window becoming active should not leave one).
inline bool keyboardFocus(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
