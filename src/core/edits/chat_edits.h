#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! The agent chat turn, the unread reset and the drafting request. Reached through
//! ProjectEdits::chat().
class ChatEdits : public QObject
{
    Q_OBJECT

public:
    explicit ChatEdits(ProjectModel &store);

    //! One chat turn: shows the user's message (\a show in its place when given; none when
    //! the caller wrote it as \a userMessageId) and a streaming reply placeholder at once,
    //! records both, queues an agent job of \a kind about \a focus and starts it through
    //! the web API. Never throws: a failure turns the placeholder into
    //! "I couldn't start on that: <reason>".
    QCoro::Task<> ask(QString message, std::optional<QString> focus = std::nullopt,
                      std::optional<QString> show = std::nullopt, QString kind = QStringLiteral("chat"),
                      std::optional<QString> userMessageId = std::nullopt);
    //! Sets unread to 0 and tells the server; errors are dropped.
    QCoro::Task<> markRead();
    //! Asks the agent to draft the file; nothing for a file the store does not hold.
    QCoro::Task<> draft(QString fileId);

private:
    ProjectModel &m_store;
};
