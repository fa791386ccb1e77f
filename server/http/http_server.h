#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QFuture>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>


namespace Server {

struct HttpRequest {
    QByteArray method; //!< upper case: GET, POST, …
    QString path;      //!< decoded path
    QString rawPath;   //!< the path as sent, still percent-encoded
    QList<std::pair<QString, QString>> query; //!< decoded, `+` read as a space
    QList<std::pair<QByteArray, QByteArray>> headers; //!< names in lower case
    QByteArray body;
    QHostAddress remoteAddress;

    //! The header's value, or empty; \a name in lower case.
    QByteArray header(const QByteArray &name) const;
    //! The first query value named \a name, or a null string.
    QString queryValue(const QString &name) const;
};

struct HttpReply {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";

    static HttpReply json(int status, const QByteArray &body);
    static HttpReply empty(int status);
    void setHeader(const QByteArray &name, const QByteArray &value);
};

//! A failure that answers the request with its reply.
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(HttpReply reply);
    const HttpReply &reply() const { return m_reply; }

private:
    HttpReply m_reply;
};

//! Parses a query string the way the hosted service does: `+` means a space.
QList<std::pair<QString, QString>> parseQuery(const QByteArray &encodedQuery);

//! A reply now, or one that a handler finishes later (work off the event loop).
using HttpResult = std::variant<HttpReply, QFuture<HttpReply>>;

struct ConnectionBudget;

//! One port for every service; each request goes to the handler given.
//! Each connection's bytes are followed ahead of the request parser, so a request line longer
//! than maxRequestLineSize (414) or a body larger than its service takes (413) is refused from
//! what has arrived, before the body is buffered. Connections are limited in number, in the
//! body bytes they may hold at once, and in how long they may stall or idle.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResult(const HttpRequest &)>;
    //! The refusal of a body of \a size bytes (announced, or received so far) for the request
    //! \a head, whose body is still empty; nothing while its service takes that much.
    using BodyCheck = std::function<std::optional<HttpReply>(const HttpRequest &head, qint64 size)>;
    HttpServer(Handler handler, BodyCheck bodyCheck, QObject *parent = nullptr);
    ~HttpServer() override;

    struct ConnectionLimits {
        //! A connection that sends nothing more of a head or body it started for this long is closed.
        std::chrono::milliseconds stalled{std::chrono::seconds(30)};
        //! A kept-alive connection with every request answered is closed after this long without a next one.
        std::chrono::milliseconds idle{std::chrono::seconds(60)};
        //! Connections open at once; past that a new one is answered 503 and closed.
        int maxConnections = 1000;
        //! Body bytes announced and not yet handed to a handler, across all connections; a body
        //! past that is answered 503.
        qint64 maxBufferedBodies = 256 * 1024 * 1024;
        //! How long accepting pauses when the process has run out of descriptors.
        std::chrono::milliseconds acceptPause{500};
    };
    //! Applies to the connections open and to come.
    void setConnectionLimits(const ConnectionLimits &limits);

    //! Listens on \a address:\a port (0 picks a free port); returns the port, or 0.
    quint16 listen(const QHostAddress &address, quint16 port);

    //! The largest body any service takes; each service may set a lower limit.
    static constexpr qint64 maxBodySize = 51 * 1024 * 1024;
    //! The longest request line (method, address, version).
    static constexpr qint64 maxRequestLineSize = 64 * 1024;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    std::optional<HttpReply> bodyRefusal(const HttpRequest &head, qint64 size) const;

    Handler m_handler;
    BodyCheck m_bodyCheck;
    std::shared_ptr<ConnectionBudget> m_budget;
};

} // namespace Server
