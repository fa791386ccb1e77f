#pragma once

#include "platform/hosted/auth.h"
#include "platform/hosted/query.h"
#include "platform/hosted/realtime_client.h"
#include "platform/hosted/storage.h"
#include "platform/hosted/transport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace Hosted {

//! The client of one backend: its authentication and its data service. Every call
//! carries the project key and the signed-in user's access token (the key itself when
//! nobody is signed in). Failures throw BackendError with the service's code and message.
class Client : public QObject
{
    Q_OBJECT

public:
    Client(QUrl address, QString key, std::unique_ptr<SessionStorage> storage, QObject *parent = nullptr);
    //! Aborts the calls in flight first, so their coroutines end while everything lives.
    ~Client() override;

    Auth &auth() { return *m_auth; }
    //! The realtime socket; it always holds the session's current access token.
    RealtimeClient &realtime() { return m_realtime; }
    Storage &storage() { return m_storage; }
    QUrl address() const { return m_transport.address(); }

    //! Runs a query: the rows read or, for a write with select(), written; an empty
    //! array for a write without select().
    QCoro::Task<QJsonArray> execute(Query query);
    //! Runs a query that must match exactly one row and returns that row; otherwise
    //! throws the service's refusal (PGRST116).
    QCoro::Task<QJsonObject> single(Query query);
    //! Calls a database function with named arguments; its result, or undefined for a
    //! function without one.
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject arguments = {});

    //! Sends a request with the current bearer unless it names its own. A reply tells the
    //! realtime socket the server is back (RealtimeClient::reconnect()); a request the
    //! server left silent for the transfer timeout replaces the socket's connection too
    //! (RealtimeClient::replaceConnection()), since it will be as silent.
    QCoro::Task<Response> send(Request request);
    //! Ends every call in flight with Cancelled (Transport::cancelAll()).
    void cancelAll() { m_transport.cancelAll(); }
    //! How long a request may go without a byte either way before it fails with Timeout.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transport.setTransferTimeout(timeout); }

private:
    Transport m_transport;
    std::unique_ptr<Auth> m_auth;
    RealtimeClient m_realtime;
    Storage m_storage;
};

//! The rows of a read's reply: its body parsed as a JSON list; none for an empty body.
//! Throws BackendError (BadResponse) for anything else. Safe on any thread.
QJsonArray rowsOf(const Response &response);

} // namespace Hosted
