#pragma once

#include "core/chat/recorder.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class Account;

//! The Ask window's state, kept for the whole process so that closing and reopening the
//! window shows the same phase, text and error: a question typed or spoken, sent to the
//! chosen project's agent chat without opening the project. Each field announces a change
//! only when it gets a different value. Main thread.
class QuickAsk : public QObject
{
    Q_OBJECT

public:
    enum class Step { sent, typing, listening, transcribing, sending };

    //! Where the ask cycle stands; compared by value, the project's name included.
    struct Phase
    {
        Step step = Step::typing;
        QString project; //!< the project's name once sent

        static Phase sentTo(const QString &name) { return {Step::sent, name}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    //! The settings key of the chosen project.
    static constexpr const char *projectKey = "quickAsk.project";

    //! Records with what \a capture makes, the system's microphone when not given; the
    //! chosen project is read from the settings.
    explicit QuickAsk(Recorder::CaptureFactory capture = {}, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    void setPhase(const Phase &phase);
    QString text() const { return m_text; }
    void setText(const QString &text);
    //! The last failure to show under the field.
    std::optional<QString> error() const { return m_error; }
    QString projectId() const { return m_projectId; }
    //! Also written to the settings when it does not change.
    void setProjectId(const QString &projectId);
    Recorder &recorder() { return m_recorder; }

    //! Clears the error and starts recording.
    void listen();
    //! While listening: has the recording written down and joins the transcript to the
    //! text, then goes back to typing with the recorder's error.
    QCoro::Task<> finish();
    //! Sends the trimmed text to the chosen project (any project \a account can see)
    //! through a project store of its own, judged by the store's last chat message. A
    //! blank text or an unknown project changes nothing; never clears the error.
    QCoro::Task<> send(Account &account);

Q_SIGNALS:
    void phaseChanged(const QuickAsk::Phase &phase);
    void textChanged(const QString &text);
    void errorChanged(const std::optional<QString> &error);
    void projectIdChanged(const QString &projectId);

private:
    void setError(const std::optional<QString> &error);

    Phase m_phase;
    QString m_text;
    std::optional<QString> m_error;
    Recorder m_recorder;
    QString m_projectId;
};

Q_DECLARE_METATYPE(QuickAsk::Phase)
