#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

//! A TCP proxy on a loopback port in front of a server, for a server that goes silent:
//! while silent it keeps every connection open and accepts new ones, but forwards
//! nothing either way, as a frozen server or a dead network path does. A connection the
//! server refuses or closes is closed on the other side too.
class SilentProxy : public QObject
{
public:
    explicit SilentProxy(quint16 target)
        : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                pair(client);
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    //! Connections made through the proxy so far.
    int connections() const { return m_connections; }

    void setSilent(bool silent) { m_silent = silent; }

private:
    void pair(QTcpSocket *client)
    {
        ++m_connections;
        client->setParent(this);
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_target);
        // Bytes that arrive while silent are dropped: they never reach the other side.
        // Otherwise they wait until the server side is connected.
        const auto forward = [this](QTcpSocket *from, QPointer<QTcpSocket> to) {
            if (m_silent) {
                from->readAll();
                return;
            }
            if (to && to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        connect(client, &QTcpSocket::readyRead, this, [=] { forward(client, server); });
        connect(server, &QTcpSocket::readyRead, this, [=] { forward(server, client); });
        connect(server, &QTcpSocket::connected, this, [=] { forward(client, server); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        // A server that is down refuses: so does the proxy, by closing.
        connect(server, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
    }

    QTcpServer m_server;
    quint16 m_target;
    bool m_silent = false;
    int m_connections = 0;
};
