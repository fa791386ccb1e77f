#pragma once

// Drives the app as a user does: finds what to act on by the name a screen reader
// reads, and acts with real input (mouse press and release, keys).

#include <QPoint>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace Journeys {

//! The name a screen reader reads for \a widget.
QString nameOf(QWidget *widget);

//! The text \a widget shows where a screen reader may read none: a label's or a
//! read-only text's words without their markup, an empty field's placeholder.
QString shownText(QWidget *widget);
//! The visible widget of \a window named \a name, or showing it: one that takes focus
//! first, then an enabled one; null when none.
QWidget *find(QWidget *window, const QString &name);
//! Of the visible enabled widgets of \a window named \a name, the one nearest to
//! \a anchor, as the eye picks the button beside the field just typed in; null when none.
QWidget *findNear(QWidget *window, const QString &name, const QWidget *anchor);
//! find(), scrolling each of \a window's scroll areas down from its top until it shows, as
//! a user looks for what is out of view (and lists that build only the rows in view build
//! it); null when it shows nowhere.
QWidget *findScrolling(QWidget *window, const QString &name);
//! find(), waiting up to \a ms for it to show.
QWidget *waitFor(QWidget *window, const QString &name, int ms = 10000);

//! Scrolls \a widget into view as the wheel would, then presses and releases the left
//! button over its middle (twice within the double-click time when \a twice).
void click(QWidget *widget, bool twice = false);
//! The line of \a view whose \a role reads \a text; invalid when none.
QModelIndex lineOf(QAbstractItemView *view, const QString &text, int role = Qt::DisplayRole);
//! Scrolls the line of \a view reading \a text into view and clicks it; false when none reads so.
bool clickLine(QAbstractItemView *view, const QString &text);
//! Drags with the window system's own pointer (XTest, through xdotool) from \a from to
//! \a to, global coordinates; the press, the moves and the release arrive as a user's do,
//! while the app runs the drag's own event loop. False where there is no window system.
bool dragOnScreen(const QPoint &from, const QPoint &to);

//! Clicks with the window system's own pointer at \a at, global coordinates, as on what
//! the app doesn't draw itself (a tray icon). False where there is no window system.
bool clickOnScreen(const QPoint &at);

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
