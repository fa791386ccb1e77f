#pragma once

#include <QFont>

namespace Fonts {

//! Registers the bundled Instrument Serif (regular and italic) with the font
//! database. The application calls it once at start, after QGuiApplication exists.
//! Returns false when a font could not be loaded.
bool registerBundled();

//! Instrument Serif at a pixel size; the system serif until registerBundled() ran.
QFont serif(int pixelSize, bool italic);

} // namespace Fonts
