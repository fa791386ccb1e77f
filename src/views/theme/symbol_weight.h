#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Icon {

//! How heavy a symbol's strokes are, as a font's weights: the set is drawn regular.
enum class Weight { regular, medium, semibold, bold, heavy, black };

//! The symbol of symbol(name, color, size) with its strokes as heavy as \a weight; each
//! weight is drawn once and kept as the regular one is.
QIcon symbol(const QString &name, const QColor &color, int size, Weight weight);

} // namespace Icon
