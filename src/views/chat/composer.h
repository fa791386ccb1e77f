#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class ComposerBox;
class FlowLayout;
class MessageField;
class QLabel;
class Recorder;
class SquareButton;
class Waveform;
struct ChatStyles;

//! The bottom of the chat: the voice error line, the files waiting to be sent and the
//! input box (the message field or, while recording, the waveform, with their buttons).
//! Send hands the trimmed text and the waiting files on and clears both first; it does
//! nothing with nothing to send, or with typed text while a reply is running.
class Composer : public QWidget
{
    Q_OBJECT
public:
    //! \a styles and \a recorder must outlive the composer. \a projectId goes with
    //! recordings to be written down.
    Composer(const ChatStyles &styles, Recorder &recorder, const QString &projectId, QWidget *parent = nullptr);
    ~Composer() override;

    MessageField *field() const { return m_field; }
    QString draft() const;
    //! Replaces the draft and puts the keyboard in the field.
    void setDraft(const QString &draft);
    const QStringList &pending() const { return m_pending; }
    //! Adds the files not yet waiting, in order, and puts the keyboard in the field.
    void attach(const QStringList &paths);
    void setPlaceholder(const QString &text);
    //! While a reply runs typed text is not sent.
    void setBusy(bool busy);
    //! Whether the attach button shows.
    void setCanAttach(bool canAttach);
    //! Whether Send would send now.
    bool canSend() const;

    //! Sends what the composer holds, if it may.
    void send();
    //! Turns the recording into text added to the draft.
    void finishRecording();
    //! Ends a recording's transcription with \a transcript (none: nothing heard or a failure).
    void takeTranscript(const std::optional<QString> &transcript);

    SquareButton *attachButton() const { return m_attach; }
    SquareButton *micButton() const { return m_mic; }
    SquareButton *sendButton() const { return m_send; }
    SquareButton *cancelButton() const { return m_cancel; }
    SquareButton *doneButton() const { return m_done; }
    Waveform *waveform() const { return m_waveform; }
    QLabel *errorLine() const { return m_error; }

Q_SIGNALS:
    //! \a text trimmed, maybe empty when \a paths are not.
    void sent(const QString &text, const QStringList &paths);
    //! The attach button asks for files.
    void attachRequested();

private:
    void follow();
    void placeChips();
    void updateSend();

    const ChatStyles &m_styles;
    Recorder &m_recorder;
    QString m_projectId;
    QStringList m_pending;
    bool m_busy = false;
    bool m_canAttach = false;

    QLabel *m_error;
    QWidget *m_chips;
    FlowLayout *m_chipFlow;
    ComposerBox *m_box;
    MessageField *m_field;
    Waveform *m_waveform;
    SquareButton *m_attach;
    SquareButton *m_mic;
    SquareButton *m_send;
    SquareButton *m_cancel;
    SquareButton *m_done;
};
