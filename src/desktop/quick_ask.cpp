/*
 * Turns a spoken or typed question into a chat message, moving the phase along at each step.
 * listen starts the recorder, finish adds the transcript to the text, and send passes that text to
 * the project with the stored id. The object may be destroyed while either coroutine waits, so
 * both check a QPointer before touching members again.
 */
#include "desktop/quick_ask.h"

#include "core/account/account.h"
#include "core/edits/chat_edits.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <memory>

QuickAsk::QuickAsk(Recorder::CaptureFactory capture, QObject *parent)
    : QObject(parent)
    , m_recorder(std::move(capture))
    , m_projectId(QSettings().value(QLatin1String(projectKey)).toString())
{
}

void QuickAsk::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(m_phase);
}

void QuickAsk::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

void QuickAsk::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged(m_error);
}

void QuickAsk::setProjectId(const QString &projectId)
{
    QSettings().setValue(QLatin1String(projectKey), projectId);
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    Q_EMIT projectIdChanged(m_projectId);
}

void QuickAsk::listen()
{
    setError(std::nullopt);
    setPhase({Step::listening});
    m_recorder.start();
}

QCoro::Task<> QuickAsk::finish()
{
    // A second call during the wait finds the phase at transcribing and returns, so the recording
    // is not finished twice.
    if (m_phase.step != Step::listening)
        co_return;
    setPhase({Step::transcribing});
    QPointer self(this);
    const std::optional<QString> projectId = m_projectId.isEmpty() ? std::nullopt : std::optional(m_projectId);
    const std::optional<QString> transcript = co_await m_recorder.finish(projectId);
    if (!self)
        co_return;
    if (transcript) {
        // The text is read after the wait, so changes made meanwhile are kept. Dropping empty
        // parts avoids a stray space: an empty text and "hello" give "hello", "Well " and "hello"
        // give "Well hello".
        QStringList parts{m_text.trimmed(), *transcript};
        parts.removeAll(QString());
        setText(parts.join(QLatin1Char(' ')));
    }
    setError(m_recorder.error());
    setPhase({Step::typing});
}

QCoro::Task<> QuickAsk::send(Account &account)
{
    const QString question = m_text.trimmed();
    if (question.isEmpty())
        co_return;
    // This list stays in the coroutine's frame, so the iterator into it is still valid when the
    // project's name is read after the wait.
    const QList<Project> projects = account.projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [&](const Project &candidate) { return candidate.id == m_projectId; });
    if (project == projects.cend())
        co_return;
    setPhase({Step::sending});

    QPointer self(this);
    const std::optional<Person> me = account.me();
    // Neither loaded nor subscribed: it lives only for this one turn.
    auto model = std::make_unique<ProjectModel>(account.client(), *project, account.meId(), me ? me->first() : QString(),
                                                me ? me->name : QString());
    // Named, not temporaries inside the co_await: GCC 12 destroys such temporaries twice.
    const QString kind = QStringLiteral("chat");
    co_await ProjectEdits::of(*model).chat().ask(question, std::nullopt, std::nullopt, kind, std::nullopt);
    if (!self)
        co_return;
    const QList<ChatMessage> &chat = model->chat();
    // An empty chat or a last message still streaming counts as sent and clears the text.
    // Otherwise the last message's text becomes the error, and the question stays in the field for
    // another try.
    if (chat.isEmpty() || chat.constLast().streaming) {
        setText(QString());
        setPhase(Phase::sentTo(project->name));
    } else {
        setError(chat.constLast().text);
        setPhase({Step::typing});
    }
}
