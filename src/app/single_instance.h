#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

//! One running Vantoly per user: a later launch hands its links to the running one
//! over a local socket that only this user can reach, and quits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    //! \a name: the socket's name or full path.
    explicit SingleInstance(QString name, QObject *parent = nullptr);

    //! The user's own socket: in the runtime folder when there is one.
    static QString defaultName();

    //! Hands \a links to a running instance; true when one took them.
    bool forward(const QStringList &links, int timeoutMs = 2000);
    //! Starts taking the links of later launches (replacing a socket left behind by a
    //! crash); false when the socket cannot be made.
    bool listen();

Q_SIGNALS:
    //! A later launch asked to open \a links (none: it just wants the window).
    void received(const QStringList &links);

private:
    void accept();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
