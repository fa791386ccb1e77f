#include "platform/hosted/transport.h"

#include "platform/hosted/backend_error.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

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
    // Each abort resumes a sender, which lets its reply go: hold guarded pointers. A
    // resumed sender may start another call; while closing, send() refuses those, and
    // the loop ends the ones that began before, so no coroutine is left waiting on a
    // reply that the network manager would delete unfinished.
    m_closed = true;
    for (;;) {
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
    if (m_closed)
        throw BackendError(BackendError::Cancelled, 0, QString(), QStringLiteral("The call was cancelled."));
    QNetworkRequest networkRequest(urlFor(request));
    networkRequest.setTransferTimeout(int(m_transferTimeout.count()));
    networkRequest.setRawHeader("apikey", m_key.toUtf8());
    networkRequest.setRawHeader("Authorization", "Bearer " + request.bearer.toUtf8());
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // Deleted later: a reply that timed out resumes this from inside its own abort().
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        co_await m_network.sendCustomRequest(networkRequest, request.verb, request.body),
        [](QNetworkReply *finished) { finished->deleteLater(); });
    // Only close() aborts on purpose; any other abort is the transfer timeout's.
    if (reply->error() == QNetworkReply::OperationCanceledError && !m_closed)
        throw BackendError(BackendError::Timeout, 0, QString(), QStringLiteral("The server did not answer in time."));
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw BackendError::fromReply(*reply, body);
    co_return Response{status, body, reply->rawHeaderPairs()};
}

} // namespace Hosted
