#pragma once

#include "http/http_server.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <memory>

namespace Server {

class SpeechEngine;

//! Turns a voice message into text with the local speech engine: the audio decoded to
//! 16 kHz mono on this thread's event loop, the engine run on a worker thread.
class Transcriber : public QObject
{
    Q_OBJECT
public:
    //! The longest a transcription may take before it is given up.
    static constexpr std::chrono::seconds limit{50};
    //! The longest recording transcribed: decoding stops past it.
    static constexpr std::chrono::minutes longest{10};
    //! Transcriptions at once; more are refused until one ends.
    static constexpr int maxRunning = 2;

    explicit Transcriber(QObject *parent = nullptr);
    ~Transcriber() override;

    //! Whether transcription can run: the engine is installed and not turned off.
    bool isAvailable() const;
    void setEnabled(bool enabled) { m_enabled = enabled; }

    //! 200 {"text": what was heard, maybe ""}; 400 for audio that can't be read; 413 for
    //! audio longer than \c longest; 429 while maxRunning others run; 503 when it takes
    //! longer than the limit or the engine can't start.
    QFuture<HttpReply> transcribe(const QByteArray &audio);

private:
    bool m_enabled = true;
    //! Transcriptions not answered yet.
    int m_running = 0;
    std::shared_ptr<SpeechEngine> m_engine;
};

} // namespace Server
