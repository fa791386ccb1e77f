#pragma once

#include <QWidget>

class Recorder;
class Spinner;
struct RecordingRowStyle;

//! A dictation in progress in place of the prompt: a red dot, one bar per recent level
//! (the newest at the trailing end; the oldest are cut off when they do not fit) and the
//! time recorded; while it is written down, a spinner and "Writing it down…".
class RecordingRow : public QWidget
{
    Q_OBJECT
public:
    //! \a style and \a recorder must outlive the row.
    RecordingRow(const RecordingRowStyle &style, const Recorder &recorder, QWidget *parent = nullptr);

    //! Minutes, a colon and the rounded seconds in two digits: "0:07", "10:00".
    static QString elapsedText(double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    const RecordingRowStyle &m_style;
    const Recorder &m_recorder;
    Spinner *m_spinner;
};
