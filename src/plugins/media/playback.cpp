#include "plugins/media/playback.h"

#include <QAudioOutput>
#include <QVideoFrame>
#include <QVideoSink>

MediaPlayback::MediaPlayback(const QUrl &url, bool video, Events events)
    : m_events(std::move(events))
{
    if (video) {
        auto *sink = new QVideoSink(&m_player);
        // A stopped or ended player hands over an empty frame: the last picture stays.
        QObject::connect(sink, &QVideoSink::videoFrameChanged, &m_player, [this](const QVideoFrame &frame) {
            if (frame.isValid() && m_events.frame)
                m_events.frame(frame.toImage());
        });
        m_player.setVideoSink(sink);
    }
    const auto timing = [this] {
        if (m_events.timing)
            m_events.timing();
    };
    QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player, timing);
    QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player, timing);
    QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player, [this] {
        if (m_events.state)
            m_events.state();
    });
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this] {
        if (m_events.failed)
            m_events.failed();
    });
    m_player.setAudioOutput(new QAudioOutput(&m_player));
    m_player.setSource(url);
}

MediaPlayback::~MediaPlayback()
{
    // Taking the player down hands its sink a last frame and changes its state: nobody hears it.
    m_events = {};
}

Media::Playback::State MediaPlayback::state() const
{
    switch (m_player.playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::playing;
    case QMediaPlayer::PausedState:
        return State::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::stopped;
}
