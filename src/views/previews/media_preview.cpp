#include "views/previews/media_preview.h"

#include "views/previews/file_heading_p.h"
#include "views/previews/fitted_image_p.h"
#include "views/previews/preview_style.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

MediaPreview::MediaPreview(const PreviewStyle &style, const QUrl &url, bool video, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_player(new QMediaPlayer(this))
    , m_play(new QToolButton)
    , m_slider(new QSlider(Qt::Horizontal))
    , m_time(plainLabel(QString()))
    , m_failure(plainLabel(QString()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    layout->setSpacing(m_style.spacing);

    if (video) {
        m_picture = new FittedImage;
        layout->addWidget(m_picture, 1);
        auto *sink = new QVideoSink(this);
        // A stopped or ended player hands over an empty frame: the last picture stays.
        connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                m_picture->setImage(frame.toImage());
        });
        m_player->setVideoSink(sink);
    } else {
        layout->addStretch(1);
        addFileHeading(layout, m_style, QFileInfo(url.toLocalFile()).fileName());
        layout->addStretch(1);
    }

    dressLabel(m_failure, m_style.detailFont, m_style.detail);
    m_failure->hide();
    layout->addWidget(m_failure, 0, Qt::AlignHCenter);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(m_style.spacing);
    m_play->setAutoRaise(true);
    m_play->setIconSize(QSize(m_style.controlSize, m_style.controlSize));
    controls->addWidget(m_play);
    m_slider->setRange(0, 0);
    m_slider->setMinimumWidth(m_style.iconSize);
    controls->addWidget(m_slider, 1);
    dressLabel(m_time, m_style.detailFont, m_style.detail);
    controls->addWidget(m_time);
    layout->addLayout(controls);

    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    // The slider seeks while dragged; otherwise it follows the player.
    connect(m_slider, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPreview::showPosition);
    connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPreview::showPosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPreview::showState);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MediaPreview::fail);

    m_player->setAudioOutput(new QAudioOutput(this));
    m_player->setSource(url);
    showState();
    showPosition();
    m_player->play();
}

MediaPreview::~MediaPreview()
{
    // Gone while this is whole: taking the player down hands its sink a last frame.
    delete m_player;
}

QString MediaPreview::clock(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QLatin1Char zero('0');
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, zero);
}

QString MediaPreview::timeText() const
{
    return m_time->text();
}

QImage MediaPreview::frame() const
{
    return m_picture ? m_picture->image() : QImage();
}

QString MediaPreview::failure() const
{
    return m_failure->text();
}

void MediaPreview::showState()
{
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(Icon::symbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), m_style.icon,
                                 m_style.controlSize));
    m_play->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void MediaPreview::showPosition()
{
    const qint64 duration = m_player->duration();
    const qint64 position = m_player->position();
    m_time->setText(clock(position) + QStringLiteral(" / ") + clock(duration));
    m_slider->setMaximum(int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(qMin<qint64>(position, m_slider->maximum())));
}

void MediaPreview::fail()
{
    m_failure->setText(tr("This file can't be played here."));
    m_failure->show();
    m_play->setEnabled(false);
    m_slider->setEnabled(false);
}

void MediaPreview::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}
