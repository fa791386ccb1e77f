#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace TestSupport {

//! A web site that answers every request with one fixed reply and keeps the last body
//! sent to each path: for the replies the local server never gives. Holding, it answers
//! nothing until the test answers each request, so replies can arrive in any order.
class FixedSite : public QObject
{
public:
    FixedSite()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void answer(int status, const QByteArray &body) { m_status = status, m_body = body; }
    //! Keeps the requests from now on unanswered, in held().
    void hold() { m_holding = true; }
    //! The request lines of the requests waiting for an answer, oldest first.
    QByteArrayList held() const
    {
        QByteArrayList lines;
        for (const Held &request : m_held)
            lines.append(request.line);
        return lines;
    }
    //! Answers the held request `index` (in held()) and lets it go.
    void answerHeld(qsizetype index, int status, const QByteArray &body)
    {
        const Held request = m_held.takeAt(index);
        if (request.socket)
            reply(request.socket, status, body);
    }
    QJsonObject lastBody(const QByteArray &path) const { return QJsonDocument::fromJson(m_bodies.value(path)).object(); }
    //! The request lines received, such as "GET /api/x?a=b HTTP/1.1", oldest first.
    const QByteArrayList &requests() const { return m_requests; }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        m_requests.append(requestLine);
        m_bodies.insert(requestLine.split(' ').value(1), buffer.mid(headerEnd + 4, length));
        m_buffers.remove(socket);
        if (m_holding)
            m_held.append({socket, requestLine});
        else
            reply(socket, m_status, m_body);
    }

    static void reply(QTcpSocket *socket, int status, const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray line;
    };

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_status = 202;
    QByteArray m_body;
    QHash<QByteArray, QByteArray> m_bodies;
    QByteArrayList m_requests;
    bool m_holding = false;
    QList<Held> m_held;
};

} // namespace TestSupport
