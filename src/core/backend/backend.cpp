/*
 * Supplies the backend's addresses, key and shared client, and prepares authorised requests to the
 * site. Settings come from Info.ini beside the executable: rawInfo() reads, usableInfo() filters,
 * and info() insists on a value. configureForTesting() replaces the addresses and the key, and
 * must run before the first db(), whose client is built from them once.
 */
#include "core/backend/backend.h"

#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "platform/hosted/keychain_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace Backend {

namespace {

struct TestConfiguration
{
    QUrl backend;
    QString key;
    QUrl site;
};

std::optional<TestConfiguration> &testConfiguration()
{
    static std::optional<TestConfiguration> configuration;
    return configuration;
}

// The settings are opened on the first call, so the application object must exist by then for its
// directory to be known.
QVariant rawInfo(const QString &key)
{
    static const QSettings settings(infoPath(), QSettings::IniFormat);
    return settings.value(key);
}

} // namespace

QString infoPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Info.ini"));
}

std::optional<QString> optionalInfo(const QString &key)
{
    return usableInfo(rawInfo(key));
}

std::optional<QString> usableInfo(const QVariant &value)
{
    // QSettings reads a value holding a comma as a list: that is not a usable text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text.startsWith(QLatin1String("$(")))
        return std::nullopt;
    return text;
}

QString missingMessage(const QString &key)
{
    return key + QStringLiteral(" is missing. Copy config/Local.example.ini to config/Local.ini and fill it in.");
}

// For values the program can't run without: qFatal() ends the process, so there is no missing
// value for callers to handle. optionalInfo() is the variant that returns none.
QString info(const QString &key)
{
    const std::optional<QString> value = usableInfo(rawInfo(key));
    if (!value)
        qFatal("%s", qPrintable(missingMessage(key)));
    return *value;
}

QUrl site()
{
    // Checked before the static below is initialised, so a test run needs no entry in the settings
    // file.
    if (testConfiguration())
        return testConfiguration()->site;
    static const QUrl url(info(QStringLiteral("VantolySite")));
    return url;
}

QUrl supabaseURL()
{
    if (testConfiguration())
        return testConfiguration()->backend;
    static const QUrl url(info(QStringLiteral("SupabaseURL")));
    return url;
}

// Reads the raw value instead of calling info(), so a missing address gives an empty string and
// doesn't end the process.
QString supabaseURLString()
{
    static const QString text = [] {
        const QVariant value = rawInfo(QStringLiteral("SupabaseURL"));
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    }();
    return text;
}

QString supabaseKey()
{
    if (testConfiguration())
        return testConfiguration()->key;
    static const QString key = info(QStringLiteral("SupabaseKey"));
    return key;
}

void configureForTesting(const QUrl &backend, const QString &key, const QUrl &site)
{
    testConfiguration() = TestConfiguration{backend, key, site};
}

Hosted::Client &db()
{
    static Hosted::Client *const client = [] {
        std::unique_ptr<Hosted::SessionStorage> storage;
        // Only the presence of the variable counts, not its value. Sessions then stay in memory
        // and the keychain is not used.
        if (qEnvironmentVariableIsSet("VANTOLY_UNDER_TEST"))
            storage = std::make_unique<Hosted::MemoryStorage>();
        else
            storage = std::make_unique<Hosted::KeychainStorage>(QStringLiteral("Vantoly"));
        // Belongs to the application object, which must therefore exist before the first call.
        return new Hosted::Client(supabaseURL(), supabaseKey(), std::move(storage), QCoreApplication::instance());
    }();
    return *client;
}

Hosted::Client *offlineClient(QObject *parent)
{
    return new Hosted::Client(QUrl(), QString(), std::make_unique<Hosted::MemoryStorage>(), parent);
}

// Joins with exactly one slash: a base path "/app/" and "api/x" give "/app/api/x", and a base
// without a path gives "/api/x". The path must come without a leading slash.
QUrl withPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + QLatin1Char('/') + path);
    return url;
}

QCoro::Task<SiteRequest> siteRequest(QString path)
{
    // Awaited before the request is built, so the header carries the token of a session that is
    // valid now.
    const Hosted::Session session = co_await db().auth().validSession();

    QNetworkRequest request(withPath(site(), path));
    // In milliseconds, so a transfer without progress is aborted after a minute.
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + session.accessToken.toUtf8());
    co_return SiteRequest{"POST", request};
}

QString siteError(const QByteArray &body, int status)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        bool allText = true;
        // The server's own text is used only if every member is a string. {"error": "No"} gives
        // "No", while {"error": "No", "code": 5} falls through to the message with the status.
        for (auto it = object.begin(); it != object.end(); ++it)
            allText = allText && it.value().isString();
        if (allText && object.contains(QLatin1String("error")))
            return object.value(QLatin1String("error")).toString();
    }
    return QStringLiteral("The server said %1.").arg(status);
}

} // namespace Backend
