#pragma once

#include "core/account/router.h"
#include "core/chat/recorder.h"
#include "views/new_project/new_project_styles.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class Account;
class Chip;
class ComposerBox;
class PushButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TextArea;
class TextInput;
struct Styles;

//! "What are you building?": a sentence or two, typed or dictated, and Start makes a
//! project from it (the starter seed, the user its only member as product owner and
//! project manager, admin), then opens it on its brief with the chat open and the agent
//! asked to draft the brief. A link under it asks for the full form instead (setUp()).
class StartComposer : public QWidget
{
    Q_OBJECT
public:
    //! The example prompts offered while the prompt is empty.
    static const QStringList &examples();
    //! The name sent for \a prompt: \a typed when the user edited the name field, else the
    //! name drawn from the prompt; spaces and tabs trimmed, the first 60 characters (fewer
    //! past 240 bytes of UTF-8), "New project" when empty.
    static QString nameFor(const QString &prompt, const std::optional<QString> &typed);
    //! The description sent: the trimmed prompt, cut by People::cutDescription.
    static QString descriptionFor(const QString &prompt);
    //! The first question for the agent: the whole trimmed prompt in the brief's request,
    //! the prompt alone shown in the chat.
    static Router::Target::Ask askFor(const QString &prompt);

    //! \a styles, \a account and \a router must outlive the composer. The project goes
    //! into \a workspaceId, none for a project outside any workspace. \a capture makes the
    //! recorder's microphone; the system's when not given.
    StartComposer(const Styles &styles, Account &account, Router &router, std::optional<QString> workspaceId,
                  Recorder::CaptureFactory capture = {}, QWidget *parent = nullptr);
    ~StartComposer() override;

    //! Creates and opens the project, unless the prompt is blank or one is being made.
    void start();
    //! Ends the dictation and adds its transcript to the prompt.
    void finishRecording();

    std::optional<QString> workspaceId() const { return m_workspaceId; }
    QString text() const;
    bool isBusy() const { return m_busy; }
    //! The error line; empty when none shows.
    QString errorText() const;
    Recorder &recorder() { return m_recorder; }

    QPlainTextEdit *promptField() const;
    QLineEdit *nameField() const;
    PushButton *startButton() const { return m_start; }
    QList<Chip *> chips() const { return m_chips; }
    QAbstractButton *setUpLink() const { return m_setUp; }
    SquareButton *micButton() const { return m_mic; }
    SquareButton *cancelButton() const { return m_cancel; }
    SquareButton *doneButton() const { return m_done; }
    Waveform *recordingRow() const { return m_recording; }

Q_SIGNALS:
    //! The user asked for the full new-project form.
    void setUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> create(Account &account, Router &router, QString name, QString description, QString prompt,
                                QString meId, std::optional<QString> workspaceId, QPointer<StartComposer> composer);
    static QCoro::Task<> transcribe(QPointer<StartComposer> composer);
    void failed(const QString &failure);
    void refresh();
    void refreshError();
    void followRecorder();
    void focusPrompt();

    NewProjectStyles m_looks;
    Account &m_account;
    Router &m_router;
    const std::optional<QString> m_workspaceId;
    Recorder m_recorder;
    QString m_name;
    bool m_named = false;
    bool m_busy = false;
    std::optional<QString> m_error;

    ComposerBox *m_box;
    TextArea *m_prompt;
    Waveform *m_recording;
    SquareButton *m_mic;
    SquareButton *m_cancel;
    SquareButton *m_done;
    PushButton *m_start;
    QLabel *m_errorLine;
    QWidget *m_examples;
    QList<Chip *> m_chips;
    QWidget *m_nameRow;
    TextInput *m_nameField;
    QAbstractButton *m_setUp;
};
