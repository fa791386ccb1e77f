#pragma once

#include "platform/media/media_module.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class FittedImage;
class QLabel;
class QSlider;
class QToolButton;
struct PreviewStyle;

//! An audio or video file played in place. It starts by itself; below the picture
//! (or, for sound, the file's symbol and name) stand a play/pause button, a position
//! slider and the time. Video frames are painted by the widget itself, so it needs
//! no native video surface.
class MediaPreview : public QWidget
{
    Q_OBJECT
public:
    MediaPreview(Media::Module &media, const PreviewStyle &style, const QUrl &url, bool video,
                 QWidget *parent = nullptr);
    ~MediaPreview() override;

    Media::Playback *playback() const { return m_playback.get(); }
    QToolButton *playButton() const { return m_play; }
    QSlider *slider() const { return m_slider; }
    //! "1:05 / 3:20"; "0:00 / 0:00" before the length is known.
    QString timeText() const;
    //! The video frame shown last; null for sound and before the first frame.
    QImage frame() const;
    //! The sentence shown when the file can't be played; empty while it plays.
    QString failure() const;

    //! A position as the time line shows it: "m:ss", or "h:mm:ss" from an hour on.
    static QString clock(qint64 milliseconds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showState();
    void showPosition();
    void fail();

    const PreviewStyle &m_style;
    FittedImage *m_picture = nullptr;
    QToolButton *m_play;
    QSlider *m_slider;
    QLabel *m_time;
    QLabel *m_failure;
    std::unique_ptr<Media::Playback> m_playback; // last: made once the controls are there
};
