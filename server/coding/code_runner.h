#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>

namespace Server {

class Database;

//! Runs coding sessions as far as this machine can: without a dev box or a code host, a
//! session takes its slot, goes honestly through starting and preparing, and fails saying
//! so. It never clones, downloads or runs code and opens no connection. A project runs at
//! most as many sessions at once as its workspace's plan allows; the others wait, queued,
//! and the oldest starts when a slot frees. Every change is a row write, so realtime
//! delivers it. Main thread.
class CodeRunner : public QObject
{
    Q_OBJECT
public:
    //! Why every session ends failed here.
    static const QString noDevBox;
    //! Why a session that was running when the server stopped ended.
    static const QString restarted;
    //! The most steps a session keeps: the latest.
    static constexpr qsizetype maxSteps = 200;

    explicit CodeRunner(Database &db, QObject *parent = nullptr);
    ~CodeRunner() override;

    //! Time between two steps of a session (0: each step on the next event-loop pass).
    void setStepDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    //! Sessions a workspace on \a plan runs at once.
    static int slotsOf(const QString &plan);
    //! True for the words of a session that still runs, queued included.
    static bool isLive(const QString &status);
    //! Those words as an SQL list: `('queued', …)`.
    static const QString &liveSqlList();

    //! A new queued session, started at once when a slot is free; returns the stored row.
    QJsonObject create(const QJsonObject &values);
    //! Starts the oldest queued sessions of the project while slots are free.
    void admit(const QString &projectId);
    //! At start-up: ends the sessions a stopped server left running as failed, and starts
    //! the queued ones there are slots for.
    void endInterrupted();

    //! The session's answers to each message; each returns the stored row, or throws the
    //! web API's 409 when the session can't take the message.
    QJsonObject stop(const QJsonObject &session, const QString &step);
    QJsonObject answer(const QJsonObject &session, const QString &text);
    QJsonObject instruct(const QJsonObject &session, const QString &text);

Q_SIGNALS:
    //! A session reached a status, with its row written.
    void moved(const QString &sessionId, const QString &status);

private:
    //! Writes \a values and a new step on the session and forgets its scheduled step.
    QJsonObject move(const QString &id, const QString &step, QJsonObject values);
    void schedule(const QString &id);
    void advance(const QString &id, quint64 ticket);

    Database &m_db;
    std::chrono::milliseconds m_delay{0};
    //! Bumped by every move: a step scheduled before it is dropped.
    QHash<QString, quint64> m_tickets;
};

} // namespace Server
