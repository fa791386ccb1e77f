#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace Server {

class Database;

//! One queued row of `agent_jobs`, read and checked by the web API.
struct AgentJob {
    QString id;
    QString projectId;
    QString requestedBy;
    QString kind; //!< "chat" or "draft"
    QString message;
    QString replyMessageId;
    QString focusFileId; //!< empty when the turn has no focus
    bool mayEdit = false; //!< the requester may edit the project
};

//! The server's own agent: deterministic, no model. It streams reply frames on the
//! requester's reply channel, writes drafts (also for a chat turn on a brief that asks for
//! it to be drafted from a description, when the requester may edit the project), and
//! ends the turn by updating the reply
//! placeholder, the requester's unread counter and the job row. Every write goes
//! through the Database, so realtime delivers it.
class LocalAgent : public QObject
{
    Q_OBJECT
public:
    //! Sends one reply frame on the private channel `reply:<userId>`.
    using Broadcast = std::function<void(const QString &userId, const QJsonObject &frame)>;

    LocalAgent(Database &db, Broadcast broadcast, QObject *parent = nullptr);
    ~LocalAgent() override;

    //! Time between two steps of a turn (0: each step on the next event-loop pass).
    void setFrameDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    std::chrono::milliseconds frameDelay() const { return m_delay; }

    //! Marks the queued \a job running and works it from the event loop; returns at once.
    void start(const AgentJob &job);

    //! The text a turn that could not start leaves in its placeholder, and the job failed
    //! with \a reason. Writes nothing for rows that are gone.
    void failStart(const QString &jobId, const QString &projectId, const QString &replyMessageId,
                   const QString &ownerId, const QString &reason);

Q_SIGNALS:
    //! The job ended, done or failed, with every write committed.
    void jobFinished(const QString &jobId);

private:
    class Turn;
    void finish(Turn *turn);

    Database &m_db;
    Broadcast m_broadcast;
    std::chrono::milliseconds m_delay{0};
};

} // namespace Server
