#pragma once

#include "views/theme/control_styles.h"

#include <QWidget>

class Recorder;
class Spinner;

//! The red dot, the level bars and the time of a recording, or the spinner while it is
//! written down.
struct WaveformStyle
{
    QColor dot;
    QColor bar;
    QColor muted;
    QFont timeFont;
    QFont font;
    SpinnerStyle spinner;
    int minHeight = 44;
    int spacing = 8;
    int dotSize = 7;
    qreal barWidth = 2.5;
    int barGap = 2;
    int barMax = 26;
    int barMin = 3;
    int spinnerSize = 13;

    //! A red dot, bars of faded ink, 13 for its words and 12.5 for the time, all else muted.
    static WaveformStyle build(const Tokens &colors);
};

//! A recording in place of a message field: a red dot, one bar per recent level (the
//! newest at the right, the oldest cut off when they do not fit) and the time recorded;
//! while the recording is turned into text, a spinner and "Writing it down…".
class Waveform : public QWidget
{
    Q_OBJECT
public:
    //! \a style and \a recorder must outlive the row.
    Waveform(const WaveformStyle &style, const Recorder &recorder, QWidget *parent = nullptr);

    //! The time recorded as the row shows it: minutes, a colon and the rounded seconds in
    //! two digits ("0:07", "10:00").
    static QString elapsedText(double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    const WaveformStyle &m_style;
    const Recorder &m_recorder;
    Spinner *m_spinner;
};
