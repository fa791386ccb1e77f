#pragma once

#include <QtGlobal>

// For a test executable that starts the web engine: include in one file of it.

// The web engine's own code (not ours) frees some objects through a base without a
// matching size, which AddressSanitizer reports when the page is taken down. Only
// that check is off, and only in these executables; CI's options still apply.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

// What the web engine, the font and device libraries, the PDF view (its render
// thread, its kinetic scrolling) and the media stack (GLib, PulseAudio, the streaming
// library GStreamer loads) keep until exit. Suppressed by library or Qt function, so
// a leak of ours still fails.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libpulse.so\n"
           "leak:libsrt-gnutls.so\n"
           "leak:QScroller::grabGesture\n"
           "leak:QPdfPageRenderer::setRenderMode\n";
}

//! Before the application object: Chromium refuses to start as root with its sandbox,
//! and the pages in tests are our own.
inline void prepareWebEngine()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-zygote");
}
