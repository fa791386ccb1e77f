#pragma once

#include "platform/audio/audio_capture.h"

#include <QAudioInput>
#include <QAudioSource>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QTimer>

#include <memory>

namespace Audio {

//! Capture over Qt Multimedia: a capture session recording the default input, and a
//! parallel audio source read for the meter.
class MediaCapture : public Capture
{
public:
    MediaCapture();
    ~MediaCapture() override;

    bool hasInput() const override;
    bool start(const QString &path, std::chrono::seconds limit) override;
    void stop() override;
    bool isRecording() const override;
    double currentTime() const override;
    float averagePower() override;

private:
    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
    std::unique_ptr<QAudioSource> m_meter;
    QIODevice *m_meterInput = nullptr;
    QTimer m_limit;
    float m_lastPower = -160;
};

} // namespace Audio
