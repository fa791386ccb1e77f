#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

namespace Server {

struct HttpRequest {
    QByteArray method; //!< upper case: GET, POST, …
    QString path;      //!< decoded path
    QString rawPath;   //!< the path as sent, still percent-encoded
    QList<std::pair<QString, QString>> query; //!< decoded, `+` read as a space
    QList<std::pair<QByteArray, QByteArray>> headers; //!< names in lower case
    QByteArray body;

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

//! One port for every service; each request goes to the handler given.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    explicit HttpServer(Handler handler, QObject *parent = nullptr);

    //! The largest body any service takes; each service may set a lower limit.
    static constexpr qint64 maxBodySize = 51 * 1024 * 1024;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};

} // namespace Server
