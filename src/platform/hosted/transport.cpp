#include "platform/hosted/transport.h"

#include "platform/hosted/backend_error.h"

#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace Hosted {

void Request::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray Response::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray formEncode(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(" *"), QByteArray("~"));
    encoded.replace(' ', '+');
    return encoded;
}

//! A sender's wait for its reply: resumed by the reply's finished(), or by close().
struct Transport::Waiting
{
    Transport *transport;
    QNetworkReply *reply;
    //! Set when the wait ends on purpose; it lives in the sender, as the coroutine may
    //! await a copy of this.
    bool *cancelled;
    std::coroutine_handle<> handle{};
    QMetaObject::Connection finished{};

    bool await_ready() const noexcept { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        handle = awaiting;
        transport->m_waiting.append(this);
        finished = QObject::connect(reply, &QNetworkReply::finished, reply, [this] { resume(); });
    }
    void await_resume() const noexcept {}
    //! Resumes the sender, which may end and take this wait with it.
    void resume()
    {
        QObject::disconnect(finished);
        transport->m_waiting.removeOne(this);
        handle.resume();
    }
};

Transport::Transport(QUrl address, QString key)
    : m_address(std::move(address))
    , m_key(std::move(key))
{
    m_network.setAutoDeleteReplies(false);
}

Transport::~Transport()
{
    close();
}

void Transport::close()
{
    m_closed = true;
    cancelAll();
}

void Transport::cancelAll()
{
    // Each abort resumes a sender, which lets its reply go: hold guarded pointers. A
    // resumed sender may start another call; while cancelling, send() refuses those, and
    // the loop ends the ones that began before, so no coroutine is left waiting on a
    // reply that the network manager would delete unfinished.
    m_cancelling = true;
    for (;;) {
        // Aborted on purpose, not timed out.
        for (Waiting *waiting : std::as_const(m_waiting))
            *waiting->cancelled = true;
        const auto children = m_network.findChildren<QNetworkReply *>();
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply *reply : children) {
            if (reply->isRunning())
                running.append(reply);
        }
        if (running.isEmpty())
            break;
        for (const QPointer<QNetworkReply> &reply : running) {
            if (reply)
                reply->abort();
        }
    }
    // A reply cut off by a lost connection may be done already with its finished() still
    // to come on a later turn of the event loop, which never comes once the owner goes:
    // its sender ends now, cancelled.
    while (!m_waiting.isEmpty()) {
        Waiting *waiting = m_waiting.constFirst();
        *waiting->cancelled = true;
        waiting->resume();
    }
    m_cancelling = false;
}

QUrl Transport::urlFor(const Request &request) const
{
    QUrl url = m_address;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString &segment : request.path)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    url.setPath(path, QUrl::StrictMode);

    QByteArray query;
    for (const auto &[name, value] : request.query) {
        if (!query.isEmpty())
            query += '&';
        query += formEncode(name) + '=' + formEncode(value);
    }
    url.setQuery(query.isEmpty() ? QString() : QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QCoro::Task<Response> Transport::send(Request request)
{
    if (m_closed || m_cancelling)
        throw BackendError(BackendError::Cancelled, 0, QString(), QStringLiteral("The call was cancelled."));
    QNetworkRequest networkRequest(urlFor(request));
    networkRequest.setTransferTimeout(int(m_transferTimeout.count()));
    networkRequest.setRawHeader("apikey", m_key.toUtf8());
    networkRequest.setRawHeader("Authorization", "Bearer " + request.bearer.toUtf8());
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // Deleted later: a reply that timed out resumes this from inside its own abort().
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(networkRequest, request.verb, request.body),
        [](QNetworkReply *finished) { finished->deleteLater(); });
    bool cancelled = false;
    Waiting waiting{this, reply.get(), &cancelled};
    // An owner that goes ends the call at once, while the network thread still runs to
    // let the request go; at the application's end it could only be cut off.
    QMetaObject::Connection ownerGone;
    if (request.owner) {
        ownerGone = QObject::connect(request.owner.get(), &QObject::destroyed, reply.get(),
                                     [&cancelled, aborted = reply.get()] {
                                         cancelled = true;
                                         aborted->abort();
                                     });
    }
    co_await waiting;
    QObject::disconnect(ownerGone);
    if (cancelled)
        throw BackendError(BackendError::Cancelled, 0, QString(), QStringLiteral("The call was cancelled."));
    // Aborts on purpose (cancelAll(), an owner that goes) marked the wait cancelled; any
    // other abort is the transfer timeout's.
    if (reply->error() == QNetworkReply::OperationCanceledError && !m_closed)
        throw BackendError(BackendError::Timeout, 0, QString(), QStringLiteral("The server did not answer in time."));
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw BackendError::fromReply(*reply, body);
    co_return Response{status, body, reply->rawHeaderPairs()};
}

} // namespace Hosted
