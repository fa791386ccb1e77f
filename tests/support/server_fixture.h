#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>

#include <memory>
#include <utility>

namespace Server {
class LocalServer;
}

namespace TestSupport {

//! The local server, started in-process on a free loopback port with a temporary
//! data folder, and the few service-side steps the tests set up with.
class ServerFixture
{
public:
    ServerFixture();
    ~ServerFixture();

    bool isRunning() const;
    //! Stops the server as a crash would for its clients: their connections drop.
    void stop();
    //! Starts the server again on the same port and data folder.
    void restart();
    QUrl url() const;
    //! The project's public client key.
    QString key() const;

    //! Creates a confirmed account; returns its user id.
    QString createUser(const QString &email, const QString &password);
    //! Creates a project with \a ownerId as its admin product owner; returns its id.
    QString createProject(const QString &ownerId, const QString &name);
    //! Adds \a userId to the project with \a roles (wire values), not as an admin.
    void addProjectMember(const QString &projectId, const QString &userId, const QStringList &roles);
    //! Lifetime of the access tokens issued from now on.
    void setAccessTokenLifetime(int seconds);
    //! Broadcasts an agent reply frame on the private channel of \a userId, as the agent does.
    void broadcastReply(const QString &userId, const QJsonObject &frame);
    //! Turns voice transcription off (503) or back on.
    void setSpeechEnabled(bool enabled);
    //! Whether this build's server has its speech engine installed.
    bool hasSpeechEngine() const;
    //! Inserts rows as the server itself, past the access rules, in one transaction.
    void insertRows(const QString &table, const QJsonArray &rows);
    //! Fills the empty server with the demo data (\a longTexts: its texts at their limits);
    //! each demo person's address and password.
    QList<std::pair<QString, QString>> seedDemo(bool longTexts = false);
    //! Runs one SQL statement as the server; unlike insertRows() it announces no change.
    void exec(const QString &sql, const QVariantList &binds = {});

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Server::LocalServer> m_server;
    quint16 m_port = 0;
};

} // namespace TestSupport
