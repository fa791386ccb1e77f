/*
 * Makes one local socket serve as both the sign of a running instance and its mailbox. A launch
 * calls forward() first and listen() only if that fails, since listen() removes a socket name it
 * can't bind. A message is a list of links in UTF-8, one to a line, and ends when the sender
 * disconnects; accept() then emits it.
 */
#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcInstance, "app.vantoly.instance")

namespace {

//! More than any launch needs; a sender past it is cut off.
constexpr qint64 maxMessage = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

QString SingleInstance::defaultName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("vantoly.socket"));
    const QByteArray home = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    // Without a runtime folder the name carries 16 hex digits of the home folder's hash, which
    // keeps it short and sets users with different homes apart.
    return QStringLiteral("vantoly-") + QString::fromLatin1(home.left(16));
}

bool SingleInstance::forward(const QStringList &links, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(links.join(QLatin1Char('\n')).toUtf8());
    socket.flush();
    socket.disconnectFromServer();
    // The state is checked first because the socket may have closed at once, and
    // waitForDisconnected() returns false on an unconnected socket.
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(timeoutMs);
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_name))
        return true;
    // Nobody answered forward(): the socket is a leftover.
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return true;
    qCWarning(lcInstance, "later launches can't reach this one: %s", qPrintable(m_server->errorString()));
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Nothing is read yet: the bytes gather in the socket until it disconnects. Exactly
            // 65536 bytes still pass.
            if (socket->bytesAvailable() <= maxMessage)
                return;
            // Must come before abort(), which can emit disconnected and so deliver the oversized
            // message.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            const QByteArray message = socket->readAll();
            // An empty message gives an empty list and is still emitted.
            Q_EMIT received(QString::fromUtf8(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        });
    }
}
