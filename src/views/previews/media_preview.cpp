/*
 * Builds a small player around a playback object from the media module. The constructor lays out
 * the picture or file heading and the controls, then hands the playback a set of callbacks and
 * starts it. From then on the callbacks drive the display: timing, state, failure and, for video,
 * frames each refresh their own part. The button and slider send commands the other way, and their
 * effect shows once the playback reports it.
 */
#include "views/previews/media_preview.h"

#include "views/previews/file_heading_p.h"
#include "views/previews/fitted_image_p.h"
#include "views/previews/preview_style.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

MediaPreview::MediaPreview(Media::Module &media, const PreviewStyle &style, const QUrl &url, bool video,
                           QWidget *parent)
    : QWidget(parent)
    , m_style(style)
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
    // An empty range pins the handle at the start until showPosition() learns a duration.
    m_slider->setRange(0, 0);
    m_slider->setMinimumWidth(m_style.iconSize);
    controls->addWidget(m_slider, 1);
    dressLabel(m_time, m_style.detailFont, m_style.detail);
    controls->addWidget(m_time);
    layout->addLayout(controls);

    // The handlers for timing and state read m_playback but accept null, so they also work before
    // the pointer is assigned below.
    Media::Playback::Events events;
    events.timing = [this] { showPosition(); };
    events.state = [this] { showState(); };
    events.failed = [this] { fail(); };
    // For sound there is no picture widget, so no frame handler is set; it would dereference null.
    if (m_picture)
        events.frame = [this](const QImage &frame) { m_picture->setImage(frame); };
    m_playback = media.playback(url, video, std::move(events));

    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_playback->state() == Media::Playback::State::playing)
            m_playback->pause();
        else
            m_playback->play();
    });
    // The slider seeks while dragged; otherwise it follows the player.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) { m_playback->seek(position); });

    // Gives the button its icon and the label its text without waiting for the first callback.
    showState();
    showPosition();
    m_playback->play();
}

MediaPreview::~MediaPreview()
{
    // Gone while this is whole: taking the player down reports a last frame and state.
    m_playback.reset();
}

// Whole seconds are cut, not rounded, and negative input counts as zero. 65,000 gives 65 seconds
// and "1:05"; 3,725,000 gives 3,725 seconds, so 1 hour, 2 minutes and 5 seconds, "1:02:05".
// Minutes are padded only behind an hour.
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
    const bool playing = m_playback && m_playback->state() == Media::Playback::State::playing;
    m_play->setIcon(Icon::symbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), m_style.icon,
                                 m_style.controlSize));
    m_play->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void MediaPreview::showPosition()
{
    const qint64 duration = m_playback ? m_playback->duration() : 0;
    const qint64 position = m_playback ? m_playback->position() : 0;
    m_time->setText(clock(position) + QStringLiteral(" / ") + clock(duration));
    // The slider counts in the playback's own units but holds an int, so longer durations are
    // capped. The maximum is set before the value because QSlider clamps a value to its current
    // range.
    m_slider->setMaximum(int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
    // While the user holds the handle, progress reports must not pull it away. Setting the value
    // here doesn't seek, since sliderMoved comes only from dragging.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(qMin<qint64>(position, m_slider->maximum())));
}

// Shows the sentence that failure() returns and disables both controls; nothing in this class
// enables them again.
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
