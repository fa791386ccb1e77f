#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Icon {

//! The icon named after a system symbol ("moon", "sun.max", …), drawn in one
//! colour at a square size in device-independent pixels. A null icon when the
//! set has no such symbol. Each name, colour and size is drawn once and kept for the
//! process. Main thread.
QIcon symbol(const QString &name, const QColor &color, int size);

} // namespace Icon
