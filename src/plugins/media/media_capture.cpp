/*
 * Records the default microphone as AAC in an MPEG-4 file, while a second audio source on the same
 * device supplies raw samples for the level meter. start() sets both going, together with a timer
 * that limits the length. stop(), reached from the caller, that timer or the destructor, ends both
 * and waits up to two seconds for the recorder to finish the file.
 */
#include "plugins/media/media_capture.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QUrl>

#include <cmath>

namespace Audio {

namespace {

//! Power in dBFS of signed 16-bit samples; very quiet for none.
float powerOf(const QByteArray &bytes)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / qsizetype(sizeof(qint16));
    if (count == 0)
        return -160;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // Scales to -1..1: a steady 16384 becomes 0.5, and an rms of 0.5 gives about -6 dBFS.
        const double sample = samples[i] / 32768.0;
        sum += sample * sample;
    }
    const double rms = std::sqrt(sum / double(count));
    // Samples that are all zero would make the logarithm minus infinity.
    return rms > 0 ? float(20 * std::log10(rms)) : -160.0f;
}

} // namespace

MediaCapture::MediaCapture()
{
    m_session.setAudioInput(&m_input);
    m_session.setRecorder(&m_recorder);
    QMediaFormat format(QMediaFormat::MPEG4);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder.setMediaFormat(format);
    m_recorder.setAudioSampleRate(24000);
    m_recorder.setAudioChannelCount(1);
    m_recorder.setAudioBitRate(48000);
    m_limit.setSingleShot(true);
    QObject::connect(&m_limit, &QTimer::timeout, &m_recorder, [this] { stop(); });
}

MediaCapture::~MediaCapture()
{
    stop();
}

bool MediaCapture::hasInput() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool MediaCapture::start(const QString &path, std::chrono::seconds limit)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    m_input.setDevice(device);
    m_recorder.setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder.record();
    if (m_recorder.error() != QMediaRecorder::NoError || m_recorder.recorderState() != QMediaRecorder::RecordingState)
        return false;

    QAudioFormat meterFormat;
    meterFormat.setSampleRate(24000);
    meterFormat.setChannelCount(1);
    meterFormat.setSampleFormat(QAudioFormat::Int16);
    m_meter = std::make_unique<QAudioSource>(device, meterFormat);
    m_meterInput = m_meter->start();
    m_limit.start(limit);
    return true;
}

void MediaCapture::stop()
{
    m_limit.stop();
    if (m_meter) {
        // The device averagePower() reads belongs to this source, so its pointer is cleared along
        // with it.
        m_meter->stop();
        m_meter.reset();
        m_meterInput = nullptr;
    }
    if (m_recorder.recorderState() == QMediaRecorder::StoppedState)
        return;
    // The file is finished when the recorder says it has stopped.
    QEventLoop loop;
    QObject::connect(&m_recorder, &QMediaRecorder::recorderStateChanged, &loop, [&](QMediaRecorder::RecorderState state) {
        if (state == QMediaRecorder::StoppedState)
            loop.quit();
    });
    // Bounds the wait, so a recorder that never reports stopping can't hang the caller.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    m_recorder.stop();
    // If stop() took effect at once, the quit came before the loop ran and would be lost, costing
    // the full two seconds.
    if (m_recorder.recorderState() != QMediaRecorder::StoppedState)
        loop.exec();
}

bool MediaCapture::isRecording() const
{
    return m_recorder.recorderState() == QMediaRecorder::RecordingState;
}

double MediaCapture::currentTime() const
{
    return double(m_recorder.duration()) / 1000;
}

float MediaCapture::averagePower()
{
    if (m_meterInput) {
        // Drains what has been buffered since the last call, so the power is averaged over that
        // stretch; with nothing new the previous value stands.
        const QByteArray bytes = m_meterInput->readAll();
        if (!bytes.isEmpty())
            m_lastPower = powerOf(bytes);
    }
    return m_lastPower;
}

} // namespace Audio
