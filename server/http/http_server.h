#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QFuture>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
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

//! One port for every service; each request goes to the handler given.
//! Each connection's bytes are followed ahead of the request parser, so a request line longer
//! than maxRequestLineSize (414) or a body larger than its service takes (413) is refused from
//! what has arrived, before the body is buffered.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResult(const HttpRequest &)>;
    //! The refusal of a body of \a size bytes (announced, or received so far) for the request
    //! \a head, whose body is still empty; nothing while its service takes that much.
    using BodyCheck = std::function<std::optional<HttpReply>(const HttpRequest &head, qint64 size)>;
    HttpServer(Handler handler, BodyCheck bodyCheck, QObject *parent = nullptr);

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
};

} // namespace Server
