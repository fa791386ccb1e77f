#pragma once

#include "platform/media/media_module.h"

#include <QMediaPlayer>

//! Playback over Qt Multimedia; video frames go to the events as pictures, so the
//! caller needs no native video surface.
class MediaPlayback : public Media::Playback
{
public:
    MediaPlayback(const QUrl &url, bool video, Events events);
    ~MediaPlayback() override;

    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    void seek(qint64 milliseconds) override { m_player.setPosition(milliseconds); }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    State state() const override;
    QUrl source() const override { return m_player.source(); }

private:
    Events m_events;
    QMediaPlayer m_player;
};
