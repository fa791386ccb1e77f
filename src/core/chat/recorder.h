#pragma once

#include "platform/audio/audio_capture.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryFile;

//! Records one voice message at a time and turns it into text through the web API.
//! Each recording goes to a private temporary file of its own, removed once finished,
//! cancelled, or with the recorder. Main thread.
class Recorder : public QObject
{
    Q_OBJECT

public:
    enum class State { idle, recording, transcribing };
    using CaptureFactory = std::function<std::unique_ptr<Audio::Capture>()>;

    //! The longest recording, the meter's interval, the levels kept and the shortest
    //! recording that is transcribed.
    static constexpr std::chrono::seconds maxDuration{600};
    static constexpr std::chrono::milliseconds meterInterval{80};
    static constexpr qsizetype keptLevels = 48;
    static constexpr double minDuration = 0.4;

    //! Records with what \a capture makes, the system's microphone when not given.
    explicit Recorder(CaptureFactory capture = {}, QObject *parent = nullptr);
    ~Recorder() override;

    State state() const { return m_state; }
    //! Seconds recorded, as last sampled.
    double elapsed() const { return m_elapsed; }
    //! The latest levels from 0 to 1, oldest first.
    const QList<float> &levels() const { return m_levels; }
    //! The last failure as a sentence for the user.
    std::optional<QString> error() const { return m_error; }

    //! Starts recording; on failure sets error() and stays idle.
    void start();
    //! Stops and throws the recording away.
    void cancel();
    //! Stops and transcribes: the text heard, or none (error() says why, unless the
    //! recording was too short or unreadable). \a projectId goes along when well-formed.
    QCoro::Task<std::optional<QString>> finish(std::optional<QString> projectId);

    //! A meter level from 0 (−50 dBFS and below) to 1 (0 dBFS and above).
    static float level(float decibels);
    //! The form sent for transcription: the project's id when given, then the audio part.
    static QByteArray formBody(const QByteArray &boundary, const std::optional<QString> &projectId, const QByteArray &audio);
    //! An id safe in a form's part: not empty, without quotes or line breaks.
    static bool isWellFormedId(const QString &id);

Q_SIGNALS:
    void stateChanged(Recorder::State state);
    void elapsedChanged(double elapsed);
    void levelsChanged(const QList<float> &levels);
    void errorChanged(const std::optional<QString> &error);

private:
    void sample();
    //! Ends the capture and the meter; the file stays.
    void stopCapture();
    void setState(State state);
    void setElapsed(double elapsed);
    void setLevels(const QList<float> &levels);
    void setError(const std::optional<QString> &error);

    CaptureFactory m_makeCapture;
    std::unique_ptr<Audio::Capture> m_capture;
    std::unique_ptr<QTemporaryFile> m_file;
    QTimer m_ticker;
    State m_state = State::idle;
    double m_elapsed = 0;
    QList<float> m_levels;
    std::optional<QString> m_error;
};
