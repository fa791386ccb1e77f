/*
 * Turns each parsed HTTP request into a plain HttpRequest value, passes it to one handler function
 * and writes the resulting HttpReply to the socket. A handler reports failure by throwing: an
 * HttpError carries its own reply, and another standard exception becomes a logged 500. Header
 * lookup compares names exactly, so it relies on the names having been lowered while the request
 * was copied.
 */
#include "http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QUrl>

namespace Server {

Q_LOGGING_CATEGORY(lcHttp, "app.vantoly.server.http")

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

QString HttpRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

HttpReply HttpReply::json(int status, const QByteArray &body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

HttpReply HttpReply::empty(int status)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

void HttpReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Names match in any letter case here, so setting "X-Id" after "x-id" replaces the value and
    // keeps the first spelling.
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// The base class is built before m_reply, so the status is read before the reply is moved from.
HttpError::HttpError(HttpReply reply)
    : std::runtime_error("HTTP " + std::to_string(reply.status))
    , m_reply(std::move(reply))
{
}

QList<std::pair<QString, QString>> parseQuery(const QByteArray &encodedQuery)
{
    QList<std::pair<QString, QString>> out;
    for (QByteArray pair : encodedQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        // This has to come before percent-decoding, so that an encoded plus survives: "a+b%2Bc"
        // becomes "a b+c".
        pair.replace('+', ' ');
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c", while a bare "flag"
        // gives an empty value.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

HttpServer::HttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A WebSocket upgrade is answered by the base class after this returns; write nothing here.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    HttpRequest in;
    in.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                    .toUpper();
    in.path = request.url().path(QUrl::FullyDecoded);
    in.rawPath = request.url().path(QUrl::FullyEncoded);
    // The query is taken still encoded, because a decoded "%26" inside a value would be split as a
    // separator.
    in.query = parseQuery(request.url().query(QUrl::FullyEncoded).toUtf8());
    for (const auto &[name, value] : request.headers())
        in.headers.append({name.toLower(), value});
    in.body = request.body();

    HttpReply out;
    // A body of exactly 51 MiB still reaches the handler; one byte more is answered with 413.
    if (in.body.size() > maxBodySize) {
        out = HttpReply::json(413, R"({"message":"Request body is too large"})");
    } else {
        // HttpError is itself a std::exception, so its catch must stay first or its reply would be
        // replaced by the 500.
        try {
            out = m_handler(in);
        } catch (const HttpError &error) {
            out = error.reply();
        } catch (const std::exception &error) {
            qCWarning(lcHttp) << in.method << in.path << "failed:" << error.what();
            out = HttpReply::json(500, R"({"code":"XX000","details":null,"hint":null,"message":"Internal server error."})");
        }
    }
    QHttpServerResponse response(out.contentType, out.body, QHttpServerResponse::StatusCode(out.status));
    for (const auto &[name, value] : out.headers)
        response.addHeader(name, value);
    response.write(makeResponder(request, socket));
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace Server
