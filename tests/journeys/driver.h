#pragma once

// Drives the app as a user does: finds what to act on by the name a screen reader
// reads, and acts with real input (mouse press and release, keys).

#include <QString>
#include <Qt>

class QWidget;

namespace Journeys {

//! The name a screen reader reads for \a widget.
QString nameOf(QWidget *widget);

//! The visible widget of \a window named \a name: one that takes focus first, then an
//! enabled one; null when none.
QWidget *find(QWidget *window, const QString &name);
//! find(), waiting up to \a ms for it to show.
QWidget *waitFor(QWidget *window, const QString &name, int ms = 10000);

//! Scrolls \a widget into view as the wheel would, then presses and releases the left
//! button over its middle (twice within the double-click time when \a twice).
void click(QWidget *widget, bool twice = false);
//! A key press and release on the widget that has focus.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
//! Types \a text into the widget that has focus.
void type(const QString &text);
//! Makes \a window the active one, as the window manager does when a window shows or
//! the one above it closes (the offscreen platform has no window manager).
void activate(QWidget *window);
//! Presses Tab until the focus is on a widget named \a name; false after \a limit presses.
bool tabTo(QWidget *window, const QString &name, int limit = 300);

} // namespace Journeys
