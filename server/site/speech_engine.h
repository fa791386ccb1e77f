#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>

#include <optional>

//! The local speech engine, when the build has one: English only, on this machine, and
//! rough. One recognition at a time; any thread.
namespace Server {

class SpeechEngine
{
public:
    //! Whether this build has the engine and its English model is installed.
    static bool isInstalled();

    //! Loads the model; throws std::runtime_error when it can't.
    SpeechEngine();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    //! What the engine hears in \a samples (16 kHz, mono, signed 16-bit), maybe nothing;
    //! none when \a deadline passes first.
    std::optional<QString> recognise(const QByteArray &samples, QDeadlineTimer deadline);

private:
    struct Engine;
    QMutex m_mutex;
    Engine *m_engine = nullptr;
};

} // namespace Server
