#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <utility>

namespace Hosted {

//! One call to the backend: verb, path below the backend address, query, headers and body.
struct Request
{
    QByteArray verb = "GET";
    //! Path segments below the backend address ("rest", "v1", "files"); each is percent-encoded.
    QStringList path;
    //! Query parameters as plain text, in order; encoded as a form (space as '+').
    QList<std::pair<QString, QString>> query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    //! The bearer token. Left empty, the client fills in the session's access token, or
    //! the project key when nobody is signed in.
    QString bearer;
    //! When set, the request is cancelled as this object goes: a reader's reads end with it.
    QPointer<const QObject> owner;

    void addQuery(const QString &name, const QString &value) { query.append({name, value}); }
    void setHeader(const QByteArray &name, const QByteArray &value);
};

//! A reply with a 2xx status.
struct Response
{
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
};

//! Sends requests to one backend address with its project key; no session of its own.
class Transport
{
public:
    Transport(QUrl address, QString key);
    //! Aborts the requests in flight.
    ~Transport();
    Q_DISABLE_COPY_MOVE(Transport)

    QUrl address() const { return m_address; }
    QString key() const { return m_key; }
    //! The full address of a request, with its query encoded as the service expects.
    QUrl urlFor(const Request &request) const;

    //! Sends \a request with the apikey header and its bearer; throws BackendError on any
    //! status outside 2xx and on transport failures, Timeout when the server stays silent
    //! for transferTimeout(), Cancelled when its owner goes first.
    QCoro::Task<Response> send(Request request);

    //! How long a request may go without a byte either way; for the requests sent from now on.
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    //! Aborts every request in flight: senders resume at once with a Cancelled error, also
    //! those whose reply would only finish on a later turn of the event loop.
    void cancelAll();
    //! cancelAll(), and refuses new requests. Called when the owner goes.
    void close();

private:
    struct Waiting;

    QUrl m_address;
    QString m_key;
    std::chrono::milliseconds m_transferTimeout{15'000};
    QNetworkAccessManager m_network;
    bool m_closed = false;
    bool m_cancelling = false;
    //! The senders awaiting their reply.
    QList<Waiting *> m_waiting;
};

//! Form encoding of one query component: letters, digits and "*-._" stay, space becomes
//! '+', everything else is percent-encoded, so a literal '+' reaches the service as "%2B".
QByteArray formEncode(const QString &text);

} // namespace Hosted
