/*
 * Turns a recording into text in two stages: QAudioDecoder converts it to the engine's format on
 * the event loop, then a pool thread runs the speech engine on the collected samples. Both stages
 * share one deadline, set when transcribe() is called. Success, failure and timeout all end in the
 * `answer` lambda, which fulfils the promise, frees the slot counted in m_running and disposes of
 * the decoder.
 */
#include "transcriber.h"

#include "speech_engine.h"
#include "web_api.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcTranscriber, "app.vantoly.server.transcriber")

namespace Server {

namespace {

HttpReply tooLong()
{
    return siteError(503, QStringLiteral("That recording is too long for the local speech engine. Try a shorter one.")).reply();
}

HttpReply heard(const QString &text)
{
    return HttpReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("text"), text}}).toJson(QJsonDocument::Compact));
}

// The decoded bytes of the longest recording, at 16 kHz in 16 bits.
constexpr qsizetype maxSampleBytes = std::chrono::seconds(Transcriber::longest).count() * 16000 * 2;

QAudioFormat engineFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

Transcriber::Transcriber(QObject *parent)
    : QObject(parent)
{
}

Transcriber::~Transcriber() = default;

bool Transcriber::isAvailable() const
{
    return m_enabled && SpeechEngine::isInstalled();
}

QFuture<HttpReply> Transcriber::transcribe(const QByteArray &audio)
{
    if (m_running >= maxRunning)
        return QtFuture::makeReadyFuture(
            siteError(429, QStringLiteral("The local speech engine is busy. Try again in a moment.")).reply());
    ++m_running;
    auto promise = std::make_shared<QPromise<HttpReply>>();
    promise->start();
    QFuture<HttpReply> future = promise->future();
    const QDeadlineTimer deadline(limit);

    // The buffer and the timer are children of the decoder, so deleting it in `answer` removes
    // them as well.
    auto *decoder = new QAudioDecoder(this);
    auto *source = new QBuffer(decoder);
    source->setData(audio);
    source->open(QIODevice::ReadOnly);
    decoder->setAudioFormat(engineFormat());
    decoder->setSourceDevice(source);
    auto samples = std::make_shared<QByteArray>();

    // The first answer counts and frees the slot; the decoder goes with it.
    const auto answer = [this, promise, decoder](const HttpReply &reply) {
        // A recognition that ends after the timeout still gets here. Leaving at once keeps
        // m_running from being lowered twice and avoids touching the decoder, which may be deleted
        // by then.
        if (promise->future().isFinished())
            return;
        --m_running;
        promise->addResult(reply);
        promise->finish();
        decoder->disconnect();
        decoder->stop();
        // Deferred because `answer` can run inside one of the decoder's own signals.
        decoder->deleteLater();
    };
    auto *timeout = new QTimer(decoder);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, decoder, [answer] { answer(tooLong()); });
    timeout->start(limit);

    connect(decoder, &QAudioDecoder::bufferReady, decoder, [decoder, samples, answer] {
        const QAudioBuffer buffer = decoder->read();
        // The samples are joined as bare bytes, so a buffer in another format would garble the
        // recording.
        if (buffer.format() != engineFormat()) {
            answer(siteError(400, QStringLiteral("That recording can't be read.")).reply());
            return;
        }
        // Tested before appending, so the collected bytes never exceed the limit. One minute is 60
        // × 16000 × 2 = 1,920,000 bytes.
        if (samples->size() + buffer.byteCount() > maxSampleBytes) {
            answer(siteError(413, QStringLiteral("That recording is longer than %1 minutes.").arg(longest.count())).reply());
            return;
        }
        samples->append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), decoder, [decoder, answer] {
        qCInfo(lcTranscriber) << "unreadable audio:" << decoder->errorString();
        answer(siteError(400, QStringLiteral("That recording can't be read.")).reply());
    });
    connect(decoder, &QAudioDecoder::finished, decoder, [this, samples, deadline, answer] {
        // The engine is loaded for the first recording that gets this far and then kept. A failed
        // load leaves m_engine null, so the next recording tries again.
        std::shared_ptr<SpeechEngine> engine = m_engine;
        if (!engine) {
            try {
                engine = m_engine = std::make_shared<SpeechEngine>();
            } catch (const std::exception &error) {
                qCWarning(lcTranscriber) << error.what();
                answer(siteError(503, QStringLiteral("The local speech engine couldn't start.")).reply());
                return;
            }
        }
        // The worker's copies of the pointers keep the engine and the samples alive while it runs.
        // then() with `this` brings the result back to this object's thread, where m_running and
        // the decoder are used.
        QtConcurrent::run([engine, samples, deadline] { return engine->recognise(*samples, deadline); })
            .then(this, [answer](const std::optional<QString> &text) { answer(text ? heard(*text) : tooLong()); });
    });
    decoder->start();
    return future;
}

} // namespace Server
