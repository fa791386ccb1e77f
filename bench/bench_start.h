#pragma once

// The start-up every benchmark shares. Header-only.

#include "core/backend/backend.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace BenchStart {

//! Before the application: no window system, no keychain.
inline void environment()
{
    qputenv("VANTOLY_UNDER_TEST", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

//! The number of runs: the first argument, else `fallback`; at least 1.
inline int runs(int argc, char **argv, int fallback = 11)
{
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}

//! While it lives: settings in a folder of their own, and a backend at a closed address,
//! for benchmarks that talk to no server (it keeps Info.ini out of them).
class Offline
{
public:
    Offline()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        const QUrl closed(QStringLiteral("http://127.0.0.1:9"));
        Backend::configureForTesting(closed, QStringLiteral("bench"), closed);
    }

private:
    QTemporaryDir m_settings;
};

//! Starts a new peak of resident memory (Linux: "5" into clear_refs resets VmHWM).
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

//! The field \a name (e.g. "VmRSS") of the process's status in KiB, or 0 where /proc is missing.
inline qint64 statusKiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = name + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

//! The process's peak resident memory in KiB (VmHWM), or 0 where /proc is missing.
inline qint64 peakKiB()
{
    return statusKiB("VmHWM");
}

//! The process's resident memory in KiB now (VmRSS), or 0 where /proc is missing.
inline qint64 residentKiB()
{
    return statusKiB("VmRSS");
}

} // namespace BenchStart
