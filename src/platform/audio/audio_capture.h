#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace Audio {

//! Records the default microphone into a file and meters its level as it goes.
class Capture
{
public:
    virtual ~Capture() = default;

    //! Whether there is a microphone to record from.
    virtual bool hasInput() const = 0;
    //! Starts recording into \a path as AAC in MPEG-4 (24 kHz, mono, 48 kbit/s), stopping
    //! by itself after \a limit. False when recording can't start.
    virtual bool start(const QString &path, std::chrono::seconds limit) = 0;
    //! Stops; the file is complete once this returns.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    //! Seconds recorded so far.
    virtual double currentTime() const = 0;
    //! The input's average power since the last call, in decibels relative to full scale.
    virtual float averagePower() = 0;
};

//! The capture on the system's default microphone; null when the media module is
//! missing (Media::moduleError() says why).
std::unique_ptr<Capture> systemCapture();

} // namespace Audio
