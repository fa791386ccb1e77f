#pragma once

#include "platform/audio/audio_capture.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestSupport {

//! A microphone that plays back a fixed power and time, and writes \a audio as the
//! recording when it stops.
class FakeCapture : public Audio::Capture
{
public:
    struct Script
    {
        bool hasInput = true;
        bool starts = true;
        float power = -25;
        double time = 1.0;
        QByteArray audio = "recorded sound";
        QString path = {};   //!< where it was asked to record
        int samples = 0;     //!< averagePower() calls
        bool recording = false;
    };

    explicit FakeCapture(Script *script)
        : m_script(script)
    {
    }

    bool hasInput() const override { return m_script->hasInput; }
    bool start(const QString &path, std::chrono::seconds) override
    {
        m_script->path = path;
        m_script->recording = m_script->starts;
        return m_script->starts;
    }
    void stop() override
    {
        if (!m_script->recording)
            return;
        m_script->recording = false;
        QFile file(m_script->path);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_script->audio);
    }
    bool isRecording() const override { return m_script->recording; }
    double currentTime() const override { return m_script->time; }
    float averagePower() override
    {
        ++m_script->samples;
        return m_script->power;
    }

private:
    Script *m_script;
};

} // namespace TestSupport
