#include "platform/hosted/auth.h"

#include "platform/hosted/backend_error.h"
#include "platform/hosted/transport.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <coroutine>

Q_LOGGING_CATEGORY(lcAuth, "app.vantoly.auth")

namespace Hosted {

namespace {

constexpr auto apiVersion = "2024-01-01";
constexpr int maxRefreshDelayMs = 30'000;
constexpr int firstRetryDelayMs = 200;

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QJsonObject parseObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw BackendError(BackendError::BadResponse, 200, {}, QStringLiteral("The server's reply is not a JSON object."));
    return document.object();
}

} // namespace

Auth::Auth(Transport &transport, std::unique_ptr<SessionStorage> storage, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_storage(std::move(storage))
{
    if (const std::optional<QByteArray> stored = m_storage->retrieve(storageKey()))
        m_session = Session::fromJson(QJsonDocument::fromJson(*stored).object(), nowSeconds());
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { autoRefresh(); });
    scheduleRefresh();
}

Auth::~Auth() = default;

QString Auth::storageKey() const
{
    // The reference client's key: "sb-" and the first label of the backend's host.
    const QString host = m_transport.address().host();
    return QStringLiteral("sb-%1-auth-token").arg(host.section(QLatin1Char('.'), 0, 0));
}

Request Auth::authRequest(QByteArray verb, QString endpoint) const
{
    Request request;
    request.verb = std::move(verb);
    request.path = {QStringLiteral("auth"), QStringLiteral("v1"), std::move(endpoint)};
    request.bearer = m_transport.key();
    request.setHeader("X-Supabase-Api-Version", apiVersion);
    if (request.verb != "GET")
        request.setHeader("Content-Type", "application/json;charset=UTF-8");
    return request;
}

QCoro::Task<Session> Auth::requestSession(QString grantType, QJsonObject body)
{
    Request request = authRequest("POST", QStringLiteral("token"));
    request.addQuery(QStringLiteral("grant_type"), grantType);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Response response = co_await m_transport.send(std::move(request));
    const std::optional<Session> session = Session::fromJson(parseObject(response.body), nowSeconds());
    if (!session)
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply holds no session."));
    co_return *session;
}

QCoro::Task<Session> Auth::signIn(QString email, QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("gotrue_meta_security"), QJsonObject());
    const Session session = co_await requestSession(QStringLiteral("password"), std::move(body));
    adopt(session, AuthEvent::SignedIn);
    co_return session;
}

//! A caller waiting for the refresh in flight. It is resumed directly with the outcome:
//! a queued resumption would be dropped if the client went meanwhile, leaving the
//! caller suspended for good.
struct Auth::RefreshWait
{
    Auth *auth;
    std::optional<Session> session{};
    std::exception_ptr failure{};
    std::coroutine_handle<> handle{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        handle = awaiting;
        auth->m_refreshWaits.append(this);
    }
    Session await_resume()
    {
        if (failure)
            std::rethrow_exception(failure);
        if (!session)
            throw BackendError::sessionMissing();
        return std::move(*session);
    }
};

QCoro::Task<Session> Auth::refreshSession()
{
    if (m_refreshing)
        co_return co_await RefreshWait{this};
    co_return co_await doRefresh();
}

QCoro::Task<Session> Auth::doRefresh()
{
    if (!m_session)
        throw BackendError::sessionMissing();
    const QString refreshToken = m_session->refreshToken;
    m_refreshing = true;
    std::optional<Session> session;
    std::exception_ptr failure;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("refresh_token"), refreshToken);
        session = co_await requestSession(QStringLiteral("refresh_token"), std::move(body));
        // A sign-in or sign-out while the request ran wins over its answer.
        if (!m_session || m_session->refreshToken != refreshToken)
            throw BackendError::sessionMissing();
        adopt(*session, AuthEvent::TokenRefreshed);
    } catch (const BackendError &error) {
        failure = std::current_exception();
        // Only the service's refusal ends the session; no reply, a time-out, a rate limit,
        // a cancel or a server failure leaves it for the next attempt.
        if (error.isRefusal() && m_session && m_session->refreshToken == refreshToken) {
            qCWarning(lcAuth) << "the session could not be refreshed:" << error.what();
            forget();
        }
    }
    settleRefresh(session, failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*session);
}

void Auth::settleRefresh(const std::optional<Session> &session, const std::exception_ptr &failure)
{
    m_refreshing = false;
    // Each wait takes its outcome before any resumes: a resumed caller may start the
    // next refresh, or end this object, and the others must not see either.
    const QList<RefreshWait *> waits = std::exchange(m_refreshWaits, {});
    for (RefreshWait *wait : waits) {
        wait->failure = failure;
        wait->session = failure ? std::nullopt : session;
    }
    for (RefreshWait *wait : waits)
        wait->handle.resume();
}

QCoro::Task<> Auth::autoRefresh()
{
    if (!m_session || m_refreshing)
        co_return;
    if (!m_session->expiresWithin(refreshMargin, nowSeconds())) {
        scheduleRefresh();
        co_return;
    }
    try {
        co_await doRefresh();
        m_refreshFailures = 0;
    } catch (const BackendError &error) {
        if (!m_session)
            co_return;
        // Retried after 0.2 s, 0.4 s, … up to the regular 30 s tick.
        const int delay = std::min(maxRefreshDelayMs, firstRetryDelayMs << std::min(m_refreshFailures, 8));
        ++m_refreshFailures;
        qCInfo(lcAuth) << "refresh failed, retrying in" << delay << "ms:" << error.what();
        m_refreshTimer.start(delay);
    }
}

void Auth::scheduleRefresh(int minimumDelayMs)
{
    if (!m_session) {
        m_refreshTimer.stop();
        return;
    }
    // Wakes at least every 30 s, so a suspended machine catches up soon after it resumes.
    const double due = (m_session->expiresAt - refreshMargin - nowSeconds()) * 1000.0;
    m_refreshTimer.start(int(std::clamp(due, double(minimumDelayMs), double(maxRefreshDelayMs))));
}

QCoro::Task<Session> Auth::validSession()
{
    if (!m_session)
        throw BackendError::sessionMissing();
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would
    // empty the held session.
    if (!m_session->expiresWithin(refreshMargin, nowSeconds()))
        co_return Session(*m_session);
    co_return co_await refreshSession();
}

QCoro::Task<QString> Auth::bearer()
{
    if (!m_session)
        co_return m_transport.key();
    const Session session = co_await validSession();
    co_return session.accessToken;
}

QCoro::Task<User> Auth::user()
{
    const Session session = co_await validSession();
    Request request = authRequest("GET", QStringLiteral("user"));
    request.bearer = session.accessToken;
    const Response response = co_await m_transport.send(std::move(request));
    const std::optional<User> user = User::fromJson(parseObject(response.body));
    if (!user)
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply holds no user."));
    co_return *user;
}

QCoro::Task<> Auth::signOut()
{
    if (m_session) {
        Request request = authRequest("POST", QStringLiteral("logout"));
        request.addQuery(QStringLiteral("scope"), QStringLiteral("local"));
        request.bearer = m_session->accessToken;
        try {
            co_await m_transport.send(std::move(request));
        } catch (const BackendError &error) {
            // 401/403/404: the service no longer knows the session, which is the goal.
            // Any other failure leaves a session on the service that nothing here can use.
            if (error.kind() != BackendError::Unauthorized && error.kind() != BackendError::Forbidden
                && error.kind() != BackendError::NotFound)
                qCWarning(lcAuth) << "sign-out not confirmed by the service:" << error.what();
        }
    }
    forget();
}

void Auth::adopt(const Session &session, AuthEvent::Kind kind)
{
    m_session = session;
    m_refreshFailures = 0;
    m_storage->store(storageKey(), QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    // After a refresh the next check waits a whole tick, even when the service issues
    // tokens shorter than the margin, so refreshes never follow each other at once.
    scheduleRefresh(kind == AuthEvent::TokenRefreshed ? maxRefreshDelayMs : 0);
    Q_EMIT authStateChanged(AuthEvent{kind, session});
}

void Auth::forget()
{
    m_session.reset();
    m_storage->remove(storageKey());
    scheduleRefresh();
    Q_EMIT authStateChanged(AuthEvent{AuthEvent::SignedOut, std::nullopt});
}

std::unique_ptr<AuthEventStream> Auth::events()
{
    return std::make_unique<AuthEventStream>(*this, AuthEvent{AuthEvent::InitialSession, m_session});
}

AuthEventStream::AuthEventStream(Auth &auth, AuthEvent initial)
{
    m_events.append(std::move(initial));
    connect(&auth, &Auth::authStateChanged, this, [this](const AuthEvent &event) {
        m_events.append(event);
        Q_EMIT queued();
    });
    connect(&auth, &QObject::destroyed, this, [this] {
        m_ended = true;
        Q_EMIT queued();
    });
}

QCoro::Task<std::optional<AuthEvent>> AuthEventStream::next()
{
    while (m_events.isEmpty() && !m_ended)
        co_await qCoro(this, &AuthEventStream::queued);
    if (m_events.isEmpty())
        co_return std::nullopt;
    co_return m_events.takeFirst();
}

} // namespace Hosted
