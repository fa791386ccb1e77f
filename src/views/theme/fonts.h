#pragma once

#include <QFont>

namespace Fonts {

//! Registers the bundled Instrument Serif (regular and italic) with the font
//! database. The application calls it once at start, after QGuiApplication exists.
//! Returns false when a font could not be loaded.
bool registerBundled();

// Every size here is in device-independent pixels and may hold a fraction.

//! The application's font at \a pixels, in \a weight, tracked by \a letterSpacing.
QFont system(qreal pixels, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);
//! The system's fixed-pitch font.
QFont fixed(qreal pixels, qreal letterSpacing = 0);
//! Instrument Serif; the system serif until registerBundled() ran.
QFont serif(qreal pixels, bool italic);

//! Reads the font database and opens the faces the styles draw with (the application's
//! font at the sizes and weights of the desk and the homes, the system's fixed font, the
//! serif upright and italic) with the glyphs of plain text, which a process otherwise
//! does on the first window that shows each of them. Costly the first time and nearly
//! free after: the application runs it once its first window has painted, so opening a
//! project later finds them ready. Main thread.
void prepare();

} // namespace Fonts
