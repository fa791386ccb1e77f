#pragma once

#include "desktop/quick_ask.h"
#include "desktop/tray_styles.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class MacApp;
class PushButton;
class QComboBox;
class QLabel;
class Spinner;
class Theme;

//! The recorder's recent levels as bars, newest last: 3 wide, level × 30 high (3 at least).
class LevelStrip : public QWidget
{
    Q_OBJECT
public:
    LevelStrip(const TrayStyles &styles, QWidget *parent = nullptr);
    void setLevels(const QList<float> &levels);
    QList<float> levels() const { return m_levels; }
    //! The bar a level is drawn as, in a strip \a height high.
    static QRectF bar(int index, float level, int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TrayStyles &m_styles;
    QList<float> m_levels;
};

//! The question: a frameless editor that grows from one line to eight. Return sends,
//! Shift+Return breaks the line.
class QuestionField : public QPlainTextEdit
{
    Q_OBJECT
public:
    QuestionField(const TrayStyles &styles, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

private:
    const TrayStyles &m_styles;
};

//! The Ask window's content: the project picker, the question or the dictation, and the
//! confirmation once sent, all drawn from the quick ask's state, which outlives it.
//! Each showing checks the chosen project; a confirmation closes the window after
//! 1.6 s unless the phase has moved on; Esc stops a recording, returns to typing and
//! closes the window.
class QuickAskView : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds autoClose{1600};

    //! \a close closes the window the view stands in.
    QuickAskView(MacApp &mac, Theme &theme, std::function<void()> close, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    QuestionField *field() const { return m_field; }
    PushButton *micButton() const { return m_mic; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *sentLabel() const { return m_sent; }
    PushButton *doneButton() const { return m_done; }
    LevelStrip *levels() const { return m_levels; }
    Spinner *sendingSpinner() const { return m_sending; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fillPicker();
    void showPhase();
    void showProject();
    void escape();

    MacApp &m_mac;
    QuickAsk &m_ask;
    std::function<void()> m_close;
    TrayStyles m_styles;
    QComboBox *m_picker;
    PushButton *m_mic;
    QWidget *m_typing;
    QuestionField *m_field;
    QLabel *m_error;
    Spinner *m_sending;
    QWidget *m_dictation;
    LevelStrip *m_levels;
    Spinner *m_writing;
    QLabel *m_status;
    QWidget *m_cancel;
    PushButton *m_done;
    QLabel *m_sent;
};
