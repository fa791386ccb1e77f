/*
 * Shows a recorder's progress in one row: a dot, level bars and the elapsed time while recording,
 * a spinner with a line of text while transcribing. It keeps no copy of the recorder's state.
 * Signals only cause a repaint, and paintEvent() reads the current values; follow() also switches
 * the spinner and the accessible name.
 */
#include "views/new_project/recording_row.h"

#include "core/chat/recorder.h"
#include "views/controls/spinner.h"
#include "views/new_project/new_project_styles.h"

#include <QPainter>

#include <cmath>

// Holds a reference to the recorder, which must outlive the row.
RecordingRow::RecordingRow(const RecordingRowStyle &style, const Recorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_recorder(recorder)
    , m_spinner(new Spinner(style.spinner, style.spinnerSize, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(style.minHeight);
    connect(&recorder, &Recorder::stateChanged, this, &RecordingRow::follow);
    connect(&recorder, &Recorder::levelsChanged, this, qOverload<>(&QWidget::update));
    connect(&recorder, &Recorder::elapsedChanged, this, qOverload<>(&QWidget::update));
    // Takes on the present state, since stateChanged reports only later changes.
    follow();
}

QString RecordingRow::elapsedText(double seconds)
{
    // Rounds to the nearest second and turns negatives into 0: 59.6 gives "1:00", 5.4 gives
    // "0:05". Minutes are not split into hours, so 3600 gives "60:00".
    const int whole = std::max(0, int(std::lround(seconds)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QSize RecordingRow::sizeHint() const
{
    return {200, m_style.minHeight};
}

QSize RecordingRow::minimumSizeHint() const
{
    return {60, m_style.minHeight};
}

void RecordingRow::follow()
{
    const bool transcribing = m_recorder.state() == Recorder::State::transcribing;
    // Centred by the style's minHeight, which the constructor also sets as the fixed height.
    m_spinner->move(0, (m_style.minHeight - m_style.spinnerSize) / 2);
    m_spinner->setVisible(transcribing);
    setAccessibleName(transcribing ? tr("Writing it down…") : tr("Recording"));
    update();
}

void RecordingRow::paintEvent(QPaintEvent *)
{
    const RecordingRowStyle &s = m_style;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_recorder.state() == Recorder::State::transcribing) {
        painter.setFont(s.font);
        painter.setPen(s.muted);
        // The spinner is a child widget that paints itself; the text starts to its right.
        const int left = s.spinnerSize + s.spacing;
        painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, tr("Writing it down…"));
        return;
    }
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.dot);
    painter.drawEllipse(QRectF(0, middle - s.dotSize / 2.0, s.dotSize, s.dotSize));

    const QString time = elapsedText(m_recorder.elapsed());
    // Measured in the font it is drawn with, plus one pixel to spare. The bars end to the left of
    // this width, so they give way as the time grows longer.
    const int timeWidth = QFontMetrics(s.timeFont).horizontalAdvance(time) + 1;
    painter.setFont(s.timeFont);
    painter.setPen(s.muted);
    painter.drawText(QRect(width() - timeWidth, 0, timeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, time);

    // From the trailing end back: the newest levels stay in view.
    const qreal left = s.dotSize + s.spacing;
    const qreal right = width() - timeWidth - s.spacing;
    // Cuts the oldest bar where it crosses the left edge. In a very narrow row right can fall
    // below left, and the width is then held at 0.
    painter.setClipRect(QRectF(left, 0, std::max(0.0, right - left), height()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.bar);
    const QList<float> &levels = m_recorder.levels();
    qreal x = right - s.barWidth;
    // Stops once a bar would lie wholly left of the area. With a barWidth of 3, a barGap of 2 and
    // right at 100, bars start at 97, 92, 87 and so on.
    for (qsizetype i = levels.size() - 1; i >= 0 && x + s.barWidth > left; --i) {
        // Silence still draws a bar of barMin, so the row does not look empty.
        const qreal bar = std::max<qreal>(s.barMin, levels.at(i) * s.barMax);
        painter.drawRoundedRect(QRectF(x, middle - bar / 2, s.barWidth, bar), s.barWidth / 2, s.barWidth / 2);
        x -= s.barWidth + s.barGap;
    }
}
