#pragma once

#include "platform/hosted/session.h"
#include "platform/hosted/session_storage.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

namespace Hosted {

class AuthEventStream;
class Transport;
struct Request;

//! The authentication side of the client: e-mail sign-in, the rotating refresh token,
//! local sign-out and the session, kept in a SessionStorage.
//!
//! While a session is held a timer refreshes it once it is within refreshMargin of its
//! expiry. A refresh the service refuses (not a network or server failure) forgets the
//! session and reports SignedOut. Main thread only.
class Auth : public QObject
{
    Q_OBJECT

public:
    //! Reads the stored session from \a storage; \a transport must outlive this object.
    Auth(Transport &transport, std::unique_ptr<SessionStorage> storage, QObject *parent = nullptr);
    ~Auth() override;

    static constexpr double refreshMargin = 90;

    //! The session as held, expired or not.
    std::optional<Session> session() const { return m_session; }

    //! Signs in with e-mail and password; reports SignedIn. Throws BackendError with the
    //! service's message ("Invalid login credentials").
    QCoro::Task<Session> signIn(QString email, QString password);
    //! Trades the held refresh token for a new session; reports TokenRefreshed. Concurrent
    //! calls share one request, since the service accepts each refresh token once.
    QCoro::Task<Session> refreshSession();
    //! Ends this device's session (local scope) and reports SignedOut. The session is
    //! forgotten here even when the service cannot be reached.
    QCoro::Task<> signOut();
    //! The held session, refreshed first when it is within refreshMargin of its expiry.
    //! Throws when signed out.
    QCoro::Task<Session> validSession();
    //! The current user, asked of the service with the session's access token.
    QCoro::Task<User> user();
    //! The bearer for a data request: the valid session's access token, or the project
    //! key when signed out.
    QCoro::Task<QString> bearer();

    //! A new stream of events that starts with InitialSession carrying session().
    std::unique_ptr<AuthEventStream> events();

Q_SIGNALS:
    //! Every change after construction (InitialSession only goes to streams).
    void authStateChanged(const Hosted::AuthEvent &event);

private:
    struct RefreshWait;

    QCoro::Task<Session> doRefresh();
    void settleRefresh(const std::optional<Session> &session, const std::exception_ptr &failure);
    QCoro::Task<> autoRefresh();
    QCoro::Task<Session> requestSession(QString grantType, QJsonObject body);
    Request authRequest(QByteArray verb, QString endpoint) const;
    void adopt(const Session &session, AuthEvent::Kind kind);
    void forget();
    void scheduleRefresh(int minimumDelayMs = 0);
    QString storageKey() const;

    Transport &m_transport;
    std::unique_ptr<SessionStorage> m_storage;
    std::optional<Session> m_session;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    int m_refreshFailures = 0;
    QList<RefreshWait *> m_refreshWaits;
};

//! Authentication events in order, from the moment the stream was made; for a coroutine
//! that handles one event before it takes the next.
class AuthEventStream : public QObject
{
    Q_OBJECT

public:
    AuthEventStream(Auth &auth, AuthEvent initial);

    //! The next event, waiting for one when none is queued; nothing once the Auth it
    //! follows is gone. The stream must outlive the coroutine awaiting it.
    QCoro::Task<std::optional<AuthEvent>> next();

Q_SIGNALS:
    void queued();

private:
    QList<AuthEvent> m_events;
    bool m_ended = false;
};

} // namespace Hosted
