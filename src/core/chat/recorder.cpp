/*
 * Runs a voice message from microphone to text. start() opens a temporary file and a capture
 * writing to it, a timer calls sample() to feed the meter and the elapsed time, and finish() reads
 * the file, posts it as a multipart form and returns the text heard, while cancel() drops it. The
 * state goes from idle to recording to transcribing and back, and the setters emit a signal only
 * on a change.
 */
#include "core/chat/recorder.h"

#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "platform/media/media_module.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>

namespace {

QString unreachable()
{
    return QStringLiteral("Couldn't reach Vantoly. Try again in a moment.");
}

//! The "text" of a JSON object whose values are all text; empty for anything else.
QString heardText(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // Anything that is not a JSON object arrives here as an empty one, passes this test and gives
    // an empty text below.
    if (!std::all_of(object.begin(), object.end(), [](const QJsonValueConstRef &value) { return value.isString(); }))
        return {};
    return object.value(QLatin1String("text")).toString();
}

} // namespace

Recorder::Recorder(CaptureFactory capture, QObject *parent)
    : QObject(parent)
    , m_makeCapture(capture ? std::move(capture) : CaptureFactory(&Audio::systemCapture))
{
    m_ticker.setInterval(meterInterval);
    connect(&m_ticker, &QTimer::timeout, this, &Recorder::sample);
}

Recorder::~Recorder()
{
    // Ends the capture while the file still exists; the members, and with them the file, go
    // afterwards.
    stopCapture();
}

void Recorder::start()
{
    setError(std::nullopt);
    // A recording still running is ended first, then its file is dropped, so the capture is not
    // writing to a file being removed.
    stopCapture();
    m_file.reset();
    m_capture = m_makeCapture();
    if (!m_capture) {
        setError(Media::moduleError());
        return;
    }
    if (!m_capture->hasInput()) {
        m_capture.reset();
        setError(QStringLiteral("Vantoly can't hear you. Allow the microphone in Settings."));
        return;
    }
    // Owner-only, one per recording; QMediaRecorder writes it by name.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("vantoly-voice-XXXXXX.m4a")));
    // open() comes first because it creates the file and settles its unique name. On failure the
    // local pointer removes the file on return.
    if (!file->open() || !m_capture->start(file->fileName(), maxDuration)) {
        m_capture.reset();
        setError(QStringLiteral("Couldn't start recording."));
        setState(State::idle);
        return;
    }
    // Closing keeps the file on disk; QTemporaryFile deletes it when destroyed, so m_file must
    // hold it until finish() or cancel().
    file->close();
    m_file = std::move(file);
    setLevels({});
    setElapsed(0);
    setState(State::recording);
    m_ticker.start();
}

void Recorder::sample()
{
    if (!m_capture) {
        m_ticker.stop();
        return;
    }
    QList<float> levels = m_levels;
    levels.append(level(m_capture->averagePower()));
    // At one sample every 80 ms, 48 levels cover the last 3.84 seconds.
    if (levels.size() > keptLevels)
        levels.remove(0, levels.size() - keptLevels);
    setLevels(levels);
    setElapsed(m_capture->currentTime());
    // The capture can end by itself, as at maxDuration. Only the meter stops then: the state stays
    // at recording and the file is kept for finish().
    if (!m_capture->isRecording())
        m_ticker.stop();
}

void Recorder::stopCapture()
{
    m_ticker.stop();
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
}

void Recorder::cancel()
{
    stopCapture();
    m_file.reset();
    setState(State::idle);
}

QCoro::Task<std::optional<QString>> Recorder::finish(std::optional<QString> projectId)
{
    stopCapture();
    // Takes the file out of the member, so it is removed however this coroutine ends.
    const std::unique_ptr<QTemporaryFile> file = std::move(m_file);
    QByteArray audio;
    bool readable = false;
    // m_elapsed is the last sampled value, as stopping takes no further sample.
    if (file && m_elapsed >= minDuration) {
        QFile recording(file->fileName());
        readable = recording.open(QIODevice::ReadOnly);
        if (readable)
            audio = recording.readAll();
    }
    if (!readable) {
        setState(State::idle);
        co_return std::nullopt;
    }

    setState(State::transcribing);
    // The recorder may be destroyed while the request is awaited, so no member may be touched
    // after it until this pointer has been checked.
    QPointer self(this);
    const QByteArray boundary = "vantoly-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    std::optional<Writes::SiteReply> reply;
    // An exception leaves reply empty, which is then reported like status 0, as unreachable.
    try {
        reply = co_await Writes::exchange(QStringLiteral("api/transcribe"), "multipart/form-data; boundary=" + boundary,
                                          formBody(boundary, projectId, audio));
    } catch (const std::exception &) {
    }
    if (!self)
        co_return std::nullopt;
    setState(State::idle);
    if (!reply || reply->status == 0) {
        setError(unreachable());
        co_return std::nullopt;
    }
    if (reply->status < 200 || reply->status > 299) {
        setError(Backend::siteError(reply->body, reply->status));
        co_return std::nullopt;
    }
    const QString text = heardText(reply->body);
    if (text.isEmpty()) {
        setError(QStringLiteral("Didn't catch anything. Try again a little closer."));
        co_return std::nullopt;
    }
    co_return text;
}

float Recorder::level(float decibels)
{
    // Maps 50 dB onto the range: -50 gives 0, -25 gives 0.5, and +10 would give 1.2 but is held at
    // 1.
    return std::clamp((decibels + 50) / 50, 0.0f, 1.0f);
}

QByteArray Recorder::formBody(const QByteArray &boundary, const std::optional<QString> &projectId, const QByteArray &audio)
{
    QByteArray body;
    // An id that is not well-formed is left out and the audio is still sent.
    if (projectId && isWellFormedId(*projectId))
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"projectId\"\r\n\r\n" + projectId->toUtf8() + "\r\n";
    body += "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"voice.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n";
    body += audio;
    // The closing boundary has two more dashes at its end, which marks the end of the form.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

bool Recorder::isWellFormedId(const QString &id)
{
    // The id is written into the form unescaped, where line breaks separate headers, content and
    // boundaries.
    return !id.isEmpty() && !id.contains(u'"') && !id.contains(u'\r') && !id.contains(u'\n');
}

void Recorder::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a slot that asks the recorder sees the new value; the other
    // setters do the same.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Recorder::setElapsed(double elapsed)
{
    if (m_elapsed == elapsed)
        return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged(elapsed);
}

void Recorder::setLevels(const QList<float> &levels)
{
    if (m_levels == levels)
        return;
    m_levels = levels;
    Q_EMIT levelsChanged(levels);
}

void Recorder::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged(error);
}
