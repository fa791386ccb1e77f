#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace TestSupport {

//! A loopback port that refuses every connection while this lives: it is held bound,
//! unshared, so no other program's server can take it, and it never listens.
class ClosedPort
{
public:
    ClosedPort() { m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }

    quint16 port() const { return m_socket.localPort(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

private:
    QTcpSocket m_socket;
};

} // namespace TestSupport
