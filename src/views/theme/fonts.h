#pragma once

#include <QFont>

namespace Fonts {

//! Registers the bundled Instrument Serif (regular and italic) with the font
//! database. The application calls it once at start, after QGuiApplication exists.
//! Returns false when a font could not be loaded.
bool registerBundled();

//! Instrument Serif at a pixel size; the system serif until registerBundled() ran.
QFont serif(int pixelSize, bool italic);

//! Reads the font database and opens the faces the styles draw with (the application's
//! font in its weights, the system's fixed font, the serif upright and italic), which a
//! process otherwise does on the first window that shows each of them. Costly the first
//! time and nearly free after: the application runs it once its first window has painted,
//! so opening a project later finds them ready. Main thread.
void prepare();

} // namespace Fonts
