#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>

//! The tray's icon: the product's glyph in \a ink (trays do not tint their icons), with
//! the number of waiting drafts as a small badge when there are any.
namespace MenuBarLabel {

//! The glyph on a grid of 28 units of \a unit each: a stem rising into a quarter arc.
QPainterPath glyph(qreal unit);
//! The glyph at \a size pixels with \a count as a badge (none at 0).
QIcon icon(const QColor &ink, const QColor &badge, int count, int size = 64);
//! "<n> waiting", or the application's name with nothing waiting.
QString toolTip(int count);

} // namespace MenuBarLabel
