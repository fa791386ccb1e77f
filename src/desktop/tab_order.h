#pragma once

#include <QList>

class QWidget;

//! The Tab stop after (or before) \a from when a window's stops go region by region:
//! every stop inside regions[0] in the window's focus chain order, then regions[1], and
//! so on, round the end. A stop is a visible, enabled widget that takes focus from Tab
//! and is no other widget's focus proxy target only. Null when \a from lies in no region
//! or no region has a stop.
QWidget *nextTabStop(const QList<QWidget *> &regions, const QWidget *from, bool forward);

//! Where focus goes when \a hidden, the focused widget, is hidden or disabled: the first stop after
//! it in the focus chain within its nearest visible ancestor that has one, so the
//! keyboard stays near where the user was. Null when none has.
QWidget *stopNear(const QWidget *hidden);

//! Moves focus to the next (or previous) stop by region, as nextTabStop orders them, with
//! TabFocusReason, scrolling it into view; when the focused widget is hidden, to the stop
//! near it instead (no ring for a move the user didn't make). False when no stop was
//! found, for the caller's default order.
bool focusByRegion(const QList<QWidget *> &regions, bool forward);
