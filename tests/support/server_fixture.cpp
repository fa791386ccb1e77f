/*
 * Runs the local server inside the test process and wraps the setup steps that tests take directly
 * on it, without going through a client. The constructor starts it on a temporary folder and
 * remembers its port; stop() destroys the server object, and restart() builds another on the same
 * folder and port, so stored data and the clients' address carry over. Between the two there is no
 * server, and of the methods that use it only isRunning() and restart() may be called.
 */
#include "server_fixture.h"

#include "database/database.h"
#include "database/demo_seed.h"
#include "local_server.h"
#include "site/speech_engine.h"
#include "database/schema.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace TestSupport {

ServerFixture::ServerFixture()
    : m_server(std::make_unique<Server::LocalServer>())
{
    if (m_folder.isValid())
        m_server->start(m_folder.path());
    // Kept apart from the server because restart() needs it after stop() has destroyed the object
    // that knew it.
    m_port = m_server->port();
}

// Defined here, where LocalServer is a complete type, as the unique_ptr needs it to delete the
// server.
ServerFixture::~ServerFixture() = default;

bool ServerFixture::isRunning() const
{
    return m_server && m_server->port() != 0;
}

void ServerFixture::stop()
{
    m_server.reset();
}

void ServerFixture::restart()
{
    // The old server is destroyed first, so two never exist at once over the same folder and port.
    m_server.reset();
    m_server = std::make_unique<Server::LocalServer>();
    m_server->start(m_folder.path(), m_port);
}

QUrl ServerFixture::url() const
{
    return m_server->url();
}

QString ServerFixture::key() const
{
    return QString::fromUtf8(m_server->anonKey());
}

QString ServerFixture::createUser(const QString &email, const QString &password)
{
    // The part before the @ serves as the name: "ada" gives the name "ada" and "AD" from its first
    // two letters.
    const QString name = email.section(QLatin1Char('@'), 0, 0);
    return m_server->createUser(email, password, {name, name, name.left(2).toUpper(), QStringLiteral("st-blue"), QStringLiteral("Tester")});
}

QString ServerFixture::createProject(const QString &ownerId, const QString &name)
{
    // The third argument comes from the name's first three letters, "Apollo" giving "APO", so
    // names that begin alike share it.
    const QString projectId = m_server->createProject(QString(), name, name.left(3).toUpper());
    m_server->addProjectMember(projectId, ownerId, {QStringLiteral("po")}, true);
    return projectId;
}

void ServerFixture::addProjectMember(const QString &projectId, const QString &userId, const QStringList &roles)
{
    m_server->addProjectMember(projectId, userId, roles);
}

void ServerFixture::setAccessTokenLifetime(int seconds)
{
    m_server->auth().setAccessTokenLifetime(seconds);
}

void ServerFixture::broadcastReply(const QString &userId, const QJsonObject &frame)
{
    m_server->broadcastReply(userId, frame);
}

void ServerFixture::setSpeechEnabled(bool enabled)
{
    m_server->setSpeechEnabled(enabled);
}

bool ServerFixture::hasSpeechEngine() const
{
    return Server::SpeechEngine::isInstalled();
}

void ServerFixture::insertRows(const QString &tableName, const QJsonArray &rows)
{
    // An unknown table throws before the transaction begins, so nothing has been written by then.
    const Server::Table *table = Server::Schema::instance().table(tableName);
    if (!table)
        throw std::invalid_argument("no such table");
    Server::Database &db = m_server->database();
    Server::Transaction transaction(db);
    for (const QJsonValue &row : rows) {
        // Stored forms: JSON values as their text, booleans as 0/1, numbers whole.
        Server::SqlRow values;
        const QJsonObject object = row.toObject();
        // Only the keys present in the object are passed on. A JSON null stays in the row as an
        // invalid QVariant, and toInteger() turns a number with a fraction, such as 2.5, into 0
        // instead of rounding it.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue value = it.value();
            if (value.isString())
                values.insert(it.key(), value.toString());
            else if (value.isBool())
                values.insert(it.key(), value.toBool() ? 1 : 0);
            else if (value.isDouble())
                values.insert(it.key(), value.toInteger());
            else if (value.isObject() || value.isArray())
                values.insert(it.key(), QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact)));
            else
                values.insert(it.key(), QVariant());
        }
        db.insertRow(*table, values);
    }
    // Reached only once every row is inserted; an exception on the way skips it.
    transaction.commit();
}

QList<std::pair<QString, QString>> ServerFixture::seedDemo(bool longTexts)
{
    return Server::DemoSeed::run(*m_server, longTexts ? Server::DemoSeed::Texts::atLimits : Server::DemoSeed::Texts::demo);
}

void ServerFixture::exec(const QString &sql, const QVariantList &binds)
{
    m_server->database().exec(sql, binds);
}

} // namespace TestSupport
