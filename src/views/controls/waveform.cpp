/*
 * Shows a recording as one painted row, reading state, levels and elapsed time from a Recorder at
 * paint time. The recorder's signals schedule repaints, and a state change also goes through
 * follow(), which shows or hides the child spinner and renames the row for accessibility. Painting
 * takes one of two paths: the words beside the spinner, or the dot, time and bars.
 */
#include "views/controls/waveform.h"

#include "core/chat/recorder.h"
#include "views/controls/spinner.h"
#include "views/theme/fonts.h"

#include <QPainter>

#include <cmath>

WaveformStyle WaveformStyle::build(const Tokens &colors)
{
    using Color::Token;
    // Sizes not set here keep the defaults of the struct.
    WaveformStyle style;
    style.dot = colors[Token::stRed];
    style.bar = Color::faded(colors[Token::ink], 0.7);
    style.muted = colors[Token::muted];
    style.font = Fonts::system(13);
    style.timeFont = Fonts::system(12.5);
    style.spinner.color = colors[Token::muted];
    return style;
}

// The spinner is given style.spinner, a part of the same style object, and keeps a reference to
// it, so the style must stay in place for the child as well as for the row.
Waveform::Waveform(const WaveformStyle &style, const Recorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_recorder(recorder)
    , m_spinner(new Spinner(style.spinner, style.spinnerSize, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(style.minHeight);
    connect(&recorder, &Recorder::stateChanged, this, &Waveform::follow);
    connect(&recorder, &Recorder::levelsChanged, this, qOverload<>(&QWidget::update));
    connect(&recorder, &Recorder::elapsedChanged, this, qOverload<>(&QWidget::update));
    // The recorder may already be in some state, for which no signal will come, so the row catches
    // up once here.
    follow();
}

QString Waveform::elapsedText(double seconds)
{
    // Rounding comes before the split into minutes and seconds, so 59.6 becomes 60 and shows as
    // "1:00", not "0:60". Negative input counts as 0.
    const int whole = std::max(0, int(std::lround(seconds)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QSize Waveform::sizeHint() const
{
    return {200, m_style.minHeight};
}

QSize Waveform::minimumSizeHint() const
{
    return {60, m_style.minHeight};
}

void Waveform::follow()
{
    const bool transcribing = m_recorder.state() == Recorder::State::transcribing;
    // Centred in the minimum height; by default (44 - 13) / 2 gives 15.
    m_spinner->move(0, (m_style.minHeight - m_style.spinnerSize) / 2);
    // Visibility also drives the animation: the spinner turns from its show event until its hide
    // event.
    m_spinner->setVisible(transcribing);
    setAccessibleName(transcribing ? tr("Writing it down…") : tr("Recording"));
    update();
}

void Waveform::paintEvent(QPaintEvent *)
{
    const WaveformStyle &style = m_style;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_recorder.state() == Recorder::State::transcribing) {
        painter.setFont(style.font);
        painter.setPen(style.muted);
        // Leaves room for the spinner, which is a child widget and paints itself: 13 + 8 = 21 by
        // default.
        const int left = style.spinnerSize + style.spacing;
        painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("Writing it down…"));
        return;
    }
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.dot);
    painter.drawEllipse(QRectF(0, middle - style.dotSize / 2.0, style.dotSize, style.dotSize));

    const QString time = elapsedText(m_recorder.elapsed());
    // The time is measured before the bars are laid out because its width sets their right edge;
    // going from "9:59" to "10:00" takes room from them.
    const int timeWidth = QFontMetrics(style.timeFont).horizontalAdvance(time) + 1;
    painter.setFont(style.timeFont);
    painter.setPen(style.muted);
    painter.drawText(QRect(width() - timeWidth, 0, timeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, time);

    // The bars fill the room between the dot and the time from the right; older ones
    // that do not fit are cut off.
    const qreal left = style.dotSize + style.spacing;
    const qreal right = width() - timeWidth - style.spacing;
    // The clip trims a bar that straddles the left edge. In a row too narrow for any bars the
    // difference turns negative, and the maximum makes the clip empty instead.
    painter.setClipRect(QRectF(left, 0, std::max(0.0, right - left), height()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.bar);
    const QList<float> &levels = m_recorder.levels();
    qreal x = right - style.barWidth;
    // Walks back from the newest level and stops once a bar would lie wholly left of the room.
    // With the default step of 2.5 + 2 = 4.5 pixels, 100 pixels take 23 bars, the last one trimmed
    // to 1 pixel.
    for (qsizetype i = levels.size() - 1; i >= 0 && x + style.barWidth > left; --i) {
        // With the defaults a level of 0.5 gives a height of 13, and 0.05 gives 1.3, raised to 3
        // so that silence still shows. Levels from 0 to 1 stay within barMax.
        const qreal bar = std::max<qreal>(style.barMin, levels.at(i) * style.barMax);
        painter.drawRoundedRect(QRectF(x, middle - bar / 2, style.barWidth, bar), style.barWidth / 2,
                                style.barWidth / 2);
        x -= style.barWidth + style.barGap;
    }
}
