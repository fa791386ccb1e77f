#include "http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace Server {

//! What the connections of one server share: their limits, and what they take of them.
struct ConnectionBudget {
    HttpServer::ConnectionLimits limits;
    int open = 0;         //!< connections accepted and not yet closed
    qint64 buffered = 0;  //!< body bytes the connections have announced and not yet handed on
};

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
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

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
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

namespace {

HttpReply internalError()
{
    return HttpReply::json(500, R"({"code":"XX000","details":null,"hint":null,"message":"Internal server error."})");
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

HttpReply busy()
{
    HttpReply reply = HttpReply::json(503, R"({"message":"The server is busy; try again shortly"})");
    reply.setHeader("Retry-After", "5");
    return reply;
}

//! The bytes of \a reply, ending its connection.
QByteArray closingReply(const HttpReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    return out + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
}

void writeReply(const HttpReply &reply, QHttpServerResponder &&responder)
{
    QHttpServerResponse response(reply.contentType, reply.body, QHttpServerResponse::StatusCode(reply.status));
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
    response.write(std::move(responder));
}

//! Sets method, path and query of \a request from its request line's \a target.
void setTarget(HttpRequest &request, const QByteArray &target)
{
    const qsizetype queryAt = target.indexOf('?');
    const QByteArray path = queryAt < 0 ? target : target.left(queryAt);
    request.rawPath = QString::fromUtf8(path);
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    request.query = queryAt < 0 ? QList<std::pair<QString, QString>>() : parseQuery(target.mid(queryAt + 1));
}

//! Follows one connection's bytes ahead of the request parser, which buffers a whole request
//! before anyone sees it: refuses a request from its head, or from the bytes of a chunked body
//! received so far, and keeps each request's method and target as sent (the parser reads
//! `//storage/…` as a host name). The parser reads whatever the socket holds and would run
//! requests sent one after another without waiting (pipelined) together as one, so it is given
//! one request at a time, the next once the one before is answered.
class ConnectionWatch : public QObject
{
    Q_OBJECT
public:
    struct Head {
        QByteArray method, target;
        qint64 end = -1; //!< where the request ends in the connection's bytes, once known
        qint64 reserved = 0; //!< of the buffered body bytes, for its body
    };

    ConnectionWatch(QTcpSocket *socket, HttpServer::BodyCheck bodyCheck, std::shared_ptr<ConnectionBudget> budget)
        : QObject(socket)
        , m_socket(socket)
        , m_bodyCheck(std::move(bodyCheck))
        , m_budget(std::move(budget))
        , m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &ConnectionWatch::timedOut);
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionWatch::read);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { arm(false); });
        arm(false);
    }

    ~ConnectionWatch() override { release(m_reserved); }

    //! The request parser finished a request: the head of the oldest request not yet taken.
    std::optional<Head> takeHead()
    {
        if (m_heads.isEmpty())
            return std::nullopt;
        m_inFlight = true;
        const Head head = m_heads.dequeue();
        release(head.reserved);
        return head;
    }

    //! The request taken last was answered: the parser may have the next one.
    void answered()
    {
        m_inFlight = false;
        if (m_stage != Stage::Refused && !m_held.isEmpty() && feed(0))
            QMetaObject::invokeMethod(m_socket, &QIODevice::readyRead, Qt::QueuedConnection);
        arm(false);
    }

    //! Answers \a reply and closes the connection. What the client still sends is dropped unread
    //! for a while first: closing on unread bytes would reset the connection, and with it the
    //! answer the client has not read yet.
    void refuse(const HttpReply &reply)
    {
        m_stage = Stage::Refused;
        m_heads.clear();
        m_held.clear();
        release(m_reserved);
        m_timer->stop();
        drain();
        m_socket->write(closingReply(reply));
        m_linger = new QTimer(this);
        m_linger->setSingleShot(true);
        m_linger->setInterval(lingerQuiet);
        connect(m_linger, &QTimer::timeout, m_socket, &QAbstractSocket::disconnectFromHost);
        m_linger->start();
        QTimer::singleShot(lingerMost, m_socket, &QAbstractSocket::disconnectFromHost);
    }

private:
    //! Where the next bytes belong: a request's head, a body of announced length, or a chunked
    //! body's size line, data, the line end after its data, or its trailer lines.
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Refused };

    //! The longest head (request line and headers) followed.
    static constexpr qsizetype maxHeadSize = HttpServer::maxRequestLineSize + 64 * 1024;
    //! The longest line of a chunked body's framing: a size with its extensions, or a trailer.
    static constexpr qsizetype maxChunkLine = 4096;
    //! Line ends allowed before a request line (some clients send one after a body).
    static constexpr qsizetype maxStrayLineEnds = 8;
    //! A refused connection closes once its client has sent nothing for lingerQuiet, and at
    //! the latest after lingerMost: a slow client still gets to read the answer.
    static constexpr std::chrono::seconds lingerQuiet{2};
    static constexpr std::chrono::seconds lingerMost{30};

    void read()
    {
        if (m_stage == Stage::Refused) {
            drain();
            if (m_linger)
                m_linger->start();
            return;
        }
        // The request parser reads every byte it is given, so only the newly arrived ones and
        // those given back for it since it last read are unread.
        const qint64 fresh = m_socket->bytesAvailable() - m_givenBack;
        const QByteArray arrived = m_socket->peek(m_socket->bytesAvailable()).last(fresh);
        m_received += fresh;
        QByteArrayView data(arrived);
        while (!data.isEmpty() && m_stage != Stage::Refused) {
            switch (m_stage) {
            case Stage::Head:
                readHead(data);
                break;
            case Stage::Body:
            case Stage::ChunkData: {
                const qsizetype taken = qsizetype(qMin<qint64>(m_remaining, data.size()));
                m_remaining -= taken;
                data = data.sliced(taken);
                if (m_remaining == 0 && m_stage == Stage::Body)
                    ended(data);
                else if (m_remaining == 0)
                    m_stage = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkSize:
            case Stage::ChunkEnd:
            case Stage::Trailer:
                readChunkLine(data);
                break;
            case Stage::Refused:
                break;
            }
        }
        if (m_stage != Stage::Refused)
            feed(fresh);
        m_givenBack = 0; // the parser reads them next
        arm(true);
    }

    //! Sets the timer for what the connection waits for: more of a request, the next request, or
    //! nothing while its requests are being answered. \a arrived: bytes came in.
    void arm(bool arrived)
    {
        Wait wait = Wait::Nothing;
        if (m_stage != Stage::Refused) {
            if (m_stage != Stage::Head || !m_head.isEmpty())
                wait = Wait::MoreOfRequest;
            else if (!m_inFlight && m_heads.isEmpty())
                wait = Wait::NextRequest;
        }
        if (wait == Wait::Nothing)
            m_timer->stop();
        else if (wait != m_wait || arrived || wait == Wait::NextRequest)
            m_timer->start(wait == Wait::MoreOfRequest ? m_budget->limits.stalled : m_budget->limits.idle);
        m_wait = wait;
    }

    void timedOut()
    {
        if (m_wait == Wait::MoreOfRequest)
            refuse(HttpReply::json(408, R"({"message":"The request stalled"})"));
        else if (m_socket->bytesToWrite() > 0)
            m_socket->abort(); // its client reads nothing either
        else
            m_socket->disconnectFromHost();
    }

    //! Takes \a bytes of the buffered body bytes for the request being received; false when
    //! the server holds too many.
    bool reserve(qint64 bytes)
    {
        if (m_budget->buffered + bytes > m_budget->limits.maxBufferedBodies)
            return false;
        m_budget->buffered += bytes;
        m_reserved += bytes;
        m_heads.last().reserved += bytes;
        return true;
    }

    void release(qint64 bytes)
    {
        m_budget->buffered -= bytes;
        m_reserved -= bytes;
    }

    //! The request being received ends before \a rest.
    void ended(QByteArrayView rest)
    {
        m_heads.last().end = m_received - rest.size();
        m_stage = Stage::Head;
    }

    //! Leaves in the socket, for the parser, what it may read now: the bytes up to the end of
    //! the oldest request not yet answered; holds back the rest. \a fresh of the bytes the
    //! socket holds arrived since the watch last read. Returns the bytes given back.
    qint64 feed(qint64 fresh)
    {
        qint64 limit = m_received;
        if (m_inFlight)
            limit = m_given;
        else if (!m_heads.isEmpty() && m_heads.head().end >= 0)
            limit = m_heads.head().end;
        if (m_held.isEmpty() && limit >= m_received) {
            m_given = m_received;
            return 0;
        }
        // In the socket: bytes given before and not yet read, then the fresh ones, which follow the held ones.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        const qint64 available = m_socket->bytesAvailable();
        const QByteArray inSocket = m_socket->read(available);
        const qint64 unread = available - fresh;
        const QByteArray bytes = inSocket.first(unread) + m_held + inSocket.sliced(unread);
        const qint64 from = m_given - unread;
        const qsizetype allowed = qsizetype(qBound<qint64>(0, limit - from, bytes.size()));
        for (qsizetype i = allowed - 1; i >= 0; --i)
            m_socket->ungetChar(bytes[i]);
        m_held = bytes.sliced(allowed);
        m_given = from + allowed;
        m_givenBack = allowed;
        return allowed;
    }

    //! Takes the head's bytes from \a data, leaving what follows it.
    void readHead(QByteArrayView &data)
    {
        while (m_head.isEmpty() && (data.startsWith('\r') || data.startsWith('\n'))) {
            data = data.sliced(1); // a few empty lines before a request line are allowed
            if (++m_strayLineEnds > maxStrayLineEnds) {
                refuse(malformed("The request line is missing"));
                return;
            }
        }
        const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 3);
        const qsizetype taken = qMin(data.size(), maxHeadSize + 1 - m_head.size());
        m_head.append(data.first(taken));
        const qsizetype lineEnd = m_head.indexOf('\n');
        if (lineEnd > HttpServer::maxRequestLineSize || (lineEnd < 0 && m_head.size() > HttpServer::maxRequestLineSize)) {
            refuse(HttpReply::json(414, R"({"message":"The request line is too long"})"));
            return;
        }
        const qsizetype crlfEnd = m_head.indexOf("\n\r\n", searchFrom);
        const qsizetype lfEnd = m_head.indexOf("\n\n", searchFrom);
        qsizetype end = crlfEnd < 0 || (lfEnd >= 0 && lfEnd < crlfEnd) ? lfEnd : crlfEnd;
        if (end < 0) {
            if (m_head.size() > maxHeadSize)
                refuse(HttpReply::json(431, R"({"message":"The request headers are too large"})"));
            data = {};
            return;
        }
        end = m_head.indexOf('\n', end + 1) + 1;
        data = data.sliced(taken - (m_head.size() - end));
        m_head.truncate(end);
        m_strayLineEnds = 0;
        startBody();
        m_head.clear();
        if (m_stage == Stage::Body && m_remaining == 0)
            ended(data);
    }

    void startBody()
    {
        const QList<QByteArray> lines = m_head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty()
            || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(malformed("The request line is malformed"));
            return;
        }
        m_request = {};
        m_request.method = requestLine.first().toUpper();
        const QByteArray target = requestLine.value(1);
        setTarget(m_request, target);
        std::optional<qint64> length;
        std::optional<QByteArray> coding;
        for (QByteArray line : lines.mid(1)) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            // A line that continues the one before (obs-fold) is refused: readers would disagree on it.
            if (line.startsWith(' ') || line.startsWith('\t')) {
                refuse(malformed("A header line is folded"));
                return;
            }
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).toLower();
            if (colon <= 0 || !isToken(name)) {
                refuse(malformed("A header line is malformed"));
                return;
            }
            const QByteArray value = line.mid(colon + 1).trimmed();
            m_request.headers.append({name, value});
            if (name == "content-length") {
                const std::optional<qint64> given = contentLength(value);
                if (!given || (length && *length != *given)) {
                    refuse(malformed("Content-Length is malformed"));
                    return;
                }
                length = given;
            } else if (name == "transfer-encoding") {
                if (coding || value.toLower() != "chunked") {
                    refuse(malformed("Only a chunked Transfer-Encoding is read"));
                    return;
                }
                coding = value;
            }
        }
        if (length && coding) {
            refuse(malformed("Content-Length and Transfer-Encoding together"));
            return;
        }
        m_heads.enqueue({m_request.method, target});
        if (coding) {
            m_stage = Stage::ChunkSize;
            m_chunked = 0;
        } else if (const auto refusal = m_bodyCheck(m_request, length.value_or(0))) {
            refuse(*refusal);
        } else if (!reserve(length.value_or(0))) {
            refuse(busy());
        } else {
            m_remaining = length.value_or(0);
            m_stage = Stage::Body;
        }
    }

    //! A Content-Length value: digits only, at most 18 of them.
    static std::optional<qint64> contentLength(const QByteArray &value)
    {
        if (value.isEmpty() || value.size() > 18
            || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return value.toLongLong();
    }

    //! Whether \a name is a header name: token characters only.
    static bool isToken(const QByteArray &name)
    {
        static constexpr QByteArrayView others = "!#$%&'*+-.^_`|~";
        return std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || others.contains(c);
        });
    }

    static HttpReply malformed(const char *why)
    {
        return HttpReply::json(400, QByteArray(R"({"message":")") + why + "\"}");
    }

    //! Takes one line of a chunked body's framing from \a data, once its end has arrived.
    void readChunkLine(QByteArrayView &data)
    {
        const qsizetype lineEnd = data.indexOf('\n');
        const qsizetype taken = lineEnd < 0 ? data.size() : lineEnd + 1;
        m_line.append(data.first(taken));
        data = data.sliced(taken);
        if (m_line.size() > maxChunkLine) {
            refuse(malformed("The chunked body is malformed"));
            return;
        }
        if (lineEnd < 0)
            return;
        const QByteArray line = std::exchange(m_line, {}).trimmed();
        switch (m_stage) {
        case Stage::ChunkSize: {
            bool ok = false;
            const qsizetype extensions = line.indexOf(';');
            const QByteArray size = (extensions < 0 ? line : line.first(extensions)).trimmed();
            m_remaining = size.toLongLong(&ok, 16);
            if (!ok || size.isEmpty() || size.startsWith('-') || size.startsWith('+')) {
                refuse(malformed("The chunked body is malformed"));
                return;
            }
            m_chunked += m_remaining;
            if (const auto refusal = m_bodyCheck(m_request, m_chunked)) {
                refuse(*refusal);
                return;
            }
            if (!reserve(m_remaining)) {
                refuse(busy());
                return;
            }
            m_stage = m_remaining > 0 ? Stage::ChunkData : Stage::Trailer;
            break;
        }
        case Stage::ChunkEnd:
            if (!line.isEmpty())
                refuse(malformed("The chunked body is malformed"));
            else
                m_stage = Stage::ChunkSize;
            break;
        case Stage::Trailer:
            if (line.isEmpty())
                ended(data);
            break;
        default:
            break;
        }
    }

    //! Drops the bytes received, which the request parser would otherwise keep.
    void drain()
    {
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
    }

    enum class Wait { Nothing, MoreOfRequest, NextRequest };

    QTcpSocket *m_socket;
    HttpServer::BodyCheck m_bodyCheck;
    std::shared_ptr<ConnectionBudget> m_budget;
    QTimer *m_timer;          //!< closes a connection that stalls or idles
    Wait m_wait = Wait::Nothing;
    qint64 m_reserved = 0;    //!< of the budget's buffered body bytes
    Stage m_stage = Stage::Head;
    QByteArray m_head;
    QByteArray m_line;      //!< of a chunked body's framing, so far
    qsizetype m_strayLineEnds = 0; //!< before the request line being received
    qint64 m_remaining = 0; //!< bytes of a body of announced length, or of a chunk, still to come
    qint64 m_chunked = 0;   //!< bytes of a chunked body, announced so far
    HttpRequest m_request;  //!< the head of the request being received
    QQueue<Head> m_heads;   //!< of the requests received and not yet taken, oldest first
    bool m_inFlight = false; //!< a request taken is not yet answered
    qint64 m_received = 0;  //!< bytes the connection has received
    qint64 m_given = 0;     //!< of them, the bytes left to the parser
    qint64 m_givenBack = 0; //!< bytes given back to the socket that the parser has not yet read
    QByteArray m_held;      //!< bytes received after those given, held back from the parser
    QTimer *m_linger = nullptr; //!< closes a refused connection once its client goes quiet
};

//! Watches each connection from before the request parser sees its first byte, and refuses
//! connections past the limit.
class WatchingTcpServer : public QTcpServer
{
public:
    WatchingTcpServer(HttpServer::BodyCheck bodyCheck, std::shared_ptr<ConnectionBudget> budget, QObject *parent)
        : QTcpServer(parent)
        , m_bodyCheck(std::move(bodyCheck))
        , m_budget(std::move(budget))
    {
        // Accepting without a descriptor left fails and pauses accepting: it resumes once a
        // connection closes, or after a pause.
        m_resume.setSingleShot(true);
        connect(&m_resume, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            qCWarning(lcHttp) << "can't accept a connection:" << error << errorString();
            pauseAccepting();
            m_resume.start(m_budget->limits.acceptPause);
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        if (m_budget->open >= m_budget->limits.maxConnections) {
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(closingReply(busy()));
            socket->disconnectFromHost();
            return;
        }
        ++m_budget->open;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_budget->open;
            if (m_resume.isActive()) {
                m_resume.stop();
                resumeAccepting();
            }
        });
        new ConnectionWatch(socket, m_bodyCheck, m_budget);
        addPendingConnection(socket);
    }

private:
    HttpServer::BodyCheck m_bodyCheck;
    std::shared_ptr<ConnectionBudget> m_budget;
    QTimer m_resume;
};

} // namespace

HttpServer::HttpServer(Handler handler, BodyCheck bodyCheck, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
    , m_bodyCheck(std::move(bodyCheck))
    , m_budget(std::make_shared<ConnectionBudget>())
{
}

HttpServer::~HttpServer() = default;

void HttpServer::setConnectionLimits(const ConnectionLimits &limits)
{
    m_budget->limits = limits;
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    auto *server = new WatchingTcpServer([this](const HttpRequest &head, qint64 size) { return bodyRefusal(head, size); },
                                         m_budget, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

std::optional<HttpReply> HttpServer::bodyRefusal(const HttpRequest &head, qint64 size) const
{
    if (auto refusal = m_bodyCheck(head, size))
        return refusal;
    if (size > maxBodySize)
        return HttpReply::json(413, R"({"message":"Request body is too large"})");
    return std::nullopt;
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto *watch = socket->findChild<ConnectionWatch *>(QString(), Qt::FindDirectChildrenOnly);
    const std::optional<ConnectionWatch::Head> head = watch ? watch->takeHead() : std::nullopt;
    // A WebSocket upgrade is answered by the base class after this returns; write nothing here.
    // Frames, not requests, follow on its connection.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        delete watch;
        // Realtime frames are small and due at once: without this each one after the first
        // waits for the client's delayed acknowledgement of the last (tens of milliseconds).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    HttpRequest in;
    in.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                    .toUpper();
    if (!head || head->method != in.method) {
        // The parser and the watch read the connection's bytes differently: nothing on it can be trusted.
        qCWarning(lcHttp) << "a request the connection's watch did not see:" << in.method;
        if (watch)
            watch->refuse(HttpReply::json(400, R"({"message":"The request is malformed"})"));
        else
            socket->abort();
        return true;
    }
    setTarget(in, head->target);
    for (const auto &[name, value] : request.headers())
        in.headers.append({name.toLower(), value});
    in.body = request.body();
    in.remoteAddress = request.remoteAddress();

    HttpResult result;
    if (const auto refusal = bodyRefusal(in, in.body.size())) {
        result = *refusal;
    } else {
        try {
            result = m_handler(in);
        } catch (const HttpError &error) {
            result = error.reply();
        } catch (const std::exception &error) {
            qCWarning(lcHttp) << in.method << in.path << "failed:" << error.what();
            result = internalError();
        }
    }
    if (const auto *reply = std::get_if<HttpReply>(&result)) {
        writeReply(*reply, makeResponder(request, socket));
        watch->answered();
        return true;
    }
    // The connection may close before the reply is ready; the responder then writes nothing.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const QPointer<QTcpSocket> open(socket);
    const QPointer<ConnectionWatch> watching(watch);
    std::get<QFuture<HttpReply>>(result)
        .onFailed(this, [](const HttpError &error) { return error.reply(); })
        .onFailed(this, [method = in.method, path = in.path](const std::exception &error) {
            qCWarning(lcHttp) << method << path << "failed:" << error.what();
            return internalError();
        })
        .then(this, [responder, open, watching](const HttpReply &reply) {
            if (open && open->state() == QAbstractSocket::ConnectedState)
                writeReply(reply, std::move(*responder));
            if (watching)
                watching->answered();
        });
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto *watch = socket->findChild<ConnectionWatch *>(QString(), Qt::FindDirectChildrenOnly);
    if (watch)
        watch->takeHead();
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    if (watch)
        watch->answered();
}

} // namespace Server

#include "http_server.moc"
