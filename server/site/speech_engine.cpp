/*
 * Wraps one PocketSphinx decoder, which the constructor loads and recognise() feeds with one
 * utterance per call, under a lock. Without VANTOLY_SPEECH_ENGINE the same class is a stub:
 * isInstalled() is false and the constructor throws, so no object ever exists to recognise with.
 */
#include "speech_engine.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <stdexcept>

#ifdef VANTOLY_SPEECH_ENGINE
#include <pocketsphinx.h>
#endif

namespace Server {

#ifdef VANTOLY_SPEECH_ENGINE

namespace {

QString modelPath(const char *name)
{
    return QStringLiteral(VANTOLY_SPEECH_MODELS "/en-us/") + QLatin1String(name);
}

} // namespace

struct SpeechEngine::Engine
{
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;
};

bool SpeechEngine::isInstalled()
{
    return QFileInfo(modelPath("en-us")).isDir() && QFileInfo::exists(modelPath("en-us.lm.bin"))
        && QFileInfo::exists(modelPath("cmudict-en-us.dict"));
}

SpeechEngine::SpeechEngine()
{
    const QByteArray acoustic = modelPath("en-us").toLocal8Bit();
    const QByteArray language = modelPath("en-us.lm.bin").toLocal8Bit();
    const QByteArray dictionary = modelPath("cmudict-en-us.dict").toLocal8Bit();
    auto engine = std::make_unique<Engine>();
    engine->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm", language.constData(),
                                 "-dict", dictionary.constData(), "-logfn", "/dev/null", nullptr);
    if (engine->config)
        engine->decoder = ps_init(engine->config);
    // Covers a failed config as well, since the decoder is then still null. The destructor doesn't
    // run when a constructor throws, so the config is freed here.
    if (!engine->decoder) {
        if (engine->config)
            cmd_ln_free_r(engine->config);
        throw std::runtime_error("The speech engine's model couldn't be loaded.");
    }
    m_engine = engine.release();
}

SpeechEngine::~SpeechEngine()
{
    ps_free(m_engine->decoder);
    cmd_ln_free_r(m_engine->config);
    delete m_engine;
}

std::optional<QString> SpeechEngine::recognise(const QByteArray &samples, QDeadlineTimer deadline)
{
    // Held for the whole utterance, because the decoder keeps its state between slices. Waiting
    // here uses up the caller's deadline too.
    QMutexLocker lock(&m_mutex);
    // A tenth of a second at a time, so a passed deadline stops it soon.
    constexpr qsizetype chunk = 1600;
    const auto *data = reinterpret_cast<const int16 *>(samples.constData());
    const qsizetype count = samples.size() / qsizetype(sizeof(int16));
    ps_start_utt(m_engine->decoder);
    for (qsizetype at = 0; at < count; at += chunk) {
        if (deadline.hasExpired()) {
            // An utterance left open would make the next ps_start_utt() fail.
            ps_end_utt(m_engine->decoder);
            return std::nullopt;
        }
        // The last slice may be shorter: 4000 samples go in as 1600, 1600 and 800.
        ps_process_raw(m_engine->decoder, data + at, size_t(std::min(chunk, count - at)), FALSE, FALSE);
    }
    ps_end_utt(m_engine->decoder);
    int32 score = 0;
    const char *heard = ps_get_hyp(m_engine->decoder, &score);
    // Hearing nothing gives an empty string, which callers can tell from the missed deadline's
    // nullopt.
    return heard ? QString::fromUtf8(heard) : QString();
}

#else

struct SpeechEngine::Engine
{
};

bool SpeechEngine::isInstalled()
{
    return false;
}

SpeechEngine::SpeechEngine()
{
    throw std::runtime_error("This build has no speech engine.");
}

SpeechEngine::~SpeechEngine() = default;

std::optional<QString> SpeechEngine::recognise(const QByteArray &, QDeadlineTimer)
{
    return std::nullopt;
}

#endif

} // namespace Server
