#pragma once

#include <QWidget>

class Recorder;
class Spinner;
struct ChatStyles;

//! The recording row in place of the message field: a red dot, one bar per recent
//! level (the newest at the right, the oldest cut off when they do not fit) and the
//! time recorded; while the recording is turned into text, a spinner and
//! "Writing it down…".
class Waveform : public QWidget
{
    Q_OBJECT
public:
    //! \a styles and \a recorder must outlive the row.
    Waveform(const ChatStyles &styles, const Recorder &recorder, QWidget *parent = nullptr);

    //! The time recorded as the row shows it: minutes, a colon, two-digit seconds.
    static QString elapsedText(double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    const ChatStyles &m_styles;
    const Recorder &m_recorder;
    Spinner *m_spinner;
};
