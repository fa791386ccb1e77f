/*
 * Ties authentication, HTTP calls and the realtime socket of one backend together. execute(),
 * single() and rpc() each build a request, pass it through send(), which fills in the bearer and
 * tells the socket how the server is doing, and then check the shape of the reply. Token changes
 * flow from Auth to the socket by signal, and an expired token reported by the socket flows back
 * as a refresh.
 */
#include "platform/hosted/client.h"

#include "platform/hosted/backend_error.h"

#include <QJsonDocument>
#include <QPointer>

namespace Hosted {

namespace {

// Throws on malformed JSON, so callers only have to check whether they got an array or an object.
QJsonDocument parseJson(const Response &response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw BackendError(BackendError::BadResponse, response.status, {},
                           QStringLiteral("The server's reply is not JSON: %1.").arg(error.errorString()));
    return document;
}

} // namespace

QJsonArray rowsOf(const Response &response)
{
    if (response.body.isEmpty())
        return {};
    const QJsonDocument document = parseJson(response);
    if (!document.isArray())
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply is not a list of rows."));
    return document.array();
}

// Member order matters: Auth keeps a reference to m_transport, and the socket takes its address
// and key from it, so the transport has to be built first.
Client::Client(QUrl address, QString key, std::unique_ptr<SessionStorage> storage, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(address), std::move(key))
    , m_auth(std::make_unique<Auth>(m_transport, std::move(storage)))
    , m_realtime(m_transport.address(), m_transport.key())
    , m_storage(*this)
{
    // Auth loads the stored session in its constructor, before anything can be connected to
    // authStateChanged, so that first token is handed over here.
    if (const std::optional<Session> session = m_auth->session())
        m_realtime.setAccessToken(session->accessToken);
    connect(m_auth.get(), &Auth::authStateChanged, this, [this](const AuthEvent &event) {
        m_realtime.setAccessToken(event.session ? event.session->accessToken : QString());
    });
    // A token that ran out while the server was away: the refreshed one rejoins the channels.
    connect(&m_realtime, &RealtimeClient::accessTokenExpired, this, [this] {
        // The pointer is a parameter, not a capture: parameters are kept in the coroutine's frame,
        // while captures would die with this temporary lambda at the first suspension.
        [](QPointer<Auth> auth) -> QCoro::Task<> {
            try {
                co_await auth->refreshSession();
            } catch (const std::exception &) {
                // The session's own timer tries again; a refused refresh ends the session.
            }
        }(m_auth.get());
    });
}

Client::~Client()
{
    // Members are destroyed in reverse order, so without this call the transport would end its
    // requests last, after m_auth and m_realtime, which a resumed send() still uses.
    m_transport.close();
}

QCoro::Task<Response> Client::send(Request request)
{
    // This may wait for a token refresh. It stands outside the try block, so a refresh that times
    // out fails the call without replacing the socket's connection.
    if (request.bearer.isEmpty())
        request.bearer = co_await m_auth->bearer();
    std::optional<Response> response;
    try {
        response = co_await m_transport.send(std::move(request));
    } catch (const BackendError &error) {
        if (error.kind() == BackendError::Timeout)
            m_realtime.replaceConnection();
        throw;
    }
    // The server answers again: a realtime socket waiting for its next attempt tries now.
    m_realtime.reconnect();
    co_return std::move(*response);
}

QCoro::Task<QJsonArray> Client::execute(Query query)
{
    const Response response = co_await send(query.request());
    // A write without returned rows ends here without its body being parsed.
    if (!query.returnsRows())
        co_return QJsonArray();
    co_return rowsOf(response);
}

QCoro::Task<QJsonObject> Client::single(Query query)
{
    const Response response = co_await send(query.request(true));
    const QJsonDocument document = parseJson(response);
    if (!document.isObject())
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply is not a row."));
    co_return document.object();
}

QCoro::Task<QJsonValue> Client::rpc(QString function, QJsonObject arguments)
{
    Request request;
    request.verb = "POST";
    request.path = {QStringLiteral("rest"), QStringLiteral("v1"), QStringLiteral("rpc"), function};
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
    const Response response = co_await send(std::move(request));
    // Undefined marks a function without a result and stays distinct from a JSON null, which
    // arrives as a body and is returned as Null.
    if (response.status == 204 || response.body.isEmpty())
        co_return QJsonValue(QJsonValue::Undefined);
    // A scalar result is a bare JSON value, which QJsonDocument cannot hold on its own.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + response.body + "]");
    // A body of 42 becomes [42] and yields 42; a body of 1,2 would parse as two elements, so the
    // size is checked too.
    if (!wrapped.isArray() || wrapped.array().size() != 1)
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply is not JSON."));
    co_return wrapped.array().first();
}

} // namespace Hosted
