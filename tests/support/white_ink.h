#pragma once

// How much of a white mark a widget draws over a coloured shape: a done check on its
// green box or disc. Header-only.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace TestSupport {

//! The white drawn in \a area of \a widget over \a under, in pixels: each pixel counts
//! by how far its weakest channel went from that of \a under toward white.
inline qreal whiteInk(QWidget &widget, const QRect &area, const QColor &under)
{
    const QImage image = widget.grab(area).toImage();
    const auto weakest = [](const QColor &color) { return std::min({color.redF(), color.greenF(), color.blueF()}); };
    const qreal base = weakest(under);
    qreal ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += std::clamp((weakest(image.pixelColor(x, y)) - base) / (1 - base), 0.0, 1.0);
    }
    return ink;
}

} // namespace TestSupport
