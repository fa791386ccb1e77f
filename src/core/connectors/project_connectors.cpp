/*
 * Keeps one project's connector rows in step with the backend and sends the actions that change
 * them. Reads and the sync switch go to the `project_connectors` table, while adding, signing in
 * again, checking and deleting go to the site's web API. Results reach the list through load()
 * alone, whether an action, a channel event or start() asked for it. Counters shared by load() and
 * stop() decide which result may still apply. Coroutines that use the model after a wait hold a
 * QPointer, because it can be destroyed meanwhile.
 */
#include "core/connectors/project_connectors.h"

#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/rows/json_fields.h"
#include "core/rows/row_pages.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

using Hosted::Query;

namespace {

//! Lets \a connectors' stop() abort a web-API request it sent.
std::function<void(QNetworkReply *)> abortOnStop(QPointer<ProjectConnectors> connectors)
{
    // The reply is the receiver, so the connection ends with whichever of the two objects goes
    // first. The weak pointer covers a model destroyed before the request goes out.
    return [connectors](QNetworkReply *sent) {
        if (connectors)
            QObject::connect(connectors, &ProjectConnectors::stopping, sent, &QNetworkReply::abort);
    };
}

} // namespace

ProjectConnectors::ProjectConnectors(Hosted::Client &client, QString projectId, QObject *parent, bool offline)
    : QObject(parent)
    , m_client(client)
    , m_projectId(std::move(projectId))
    , m_offline(offline)
{
}

ProjectConnectors::~ProjectConnectors()
{
    stop();
}

void ProjectConnectors::setList(QList<Connector> list)
{
    // An unset list differs from an empty one, so a first load that finds no rows still emits
    // listChanged().
    if (m_list == list)
        return;
    m_list = std::move(list);
    Q_EMIT listChanged();
}

void ProjectConnectors::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

QCoro::Task<> ProjectConnectors::load()
{
    QPointer<ProjectConnectors> self(this);
    const quint64 generation = m_generation;
    // Say loads 1 and 2 run together. If 2 ends first, m_applied becomes 2 and load 1 is dropped,
    // as 1 < 2; if 1 ends first, both apply in turn. The generation is compared as well because
    // stop() doesn't touch these numbers.
    const quint64 serial = ++m_loads;
    std::optional<QList<Connector>> rows;
    std::optional<QString> failure;
    try {
        Query query(QStringLiteral("project_connectors"));
        query.select().eq(QStringLiteral("project_id"), m_projectId).order(QStringLiteral("created_at"));
        rows = co_await RowPages::decode<Connector>(co_await m_client.send(query.request()));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // A stop, or a later load that has applied already, makes this result stale: an older
    // list must not come back over a newer one.
    if (!self || m_generation != generation || serial < m_applied)
        co_return;
    // Set for a failed load too, so an older success that ends later can't clear the newer error.
    m_applied = serial;
    if (rows) {
        setList(*std::move(rows));
        setError(std::nullopt);
    } else {
        setError(failure);
    }
}

void ProjectConnectors::start()
{
    if (m_live || m_offline)
        return;
    m_live = true;
    Hosted::RealtimeClient &realtime = m_client.realtime();
    const QString name = QStringLiteral("ios:connectors:") + m_projectId;
    // A channel of the same name left by an earlier start may still wait for its removal.
    for (Hosted::RealtimeChannel *old : realtime.channels()) {
        if (old->name() == name)
            realtime.removeChannel(old);
    }
    m_channel = realtime.channel(name);
    m_channel->onPostgresChange({QStringLiteral("project_connectors"), QStringLiteral("*"),
                                 QStringLiteral("project_id=eq.") + m_projectId});
    connect(m_channel, &Hosted::RealtimeChannel::postgresChanged, this, [this] { load(); });
    // Joined means changes arrive from now on; one more load catches those made before.
    connect(m_channel, &Hosted::RealtimeChannel::statusChanged, this, [this](Hosted::RealtimeChannel::Status status) {
        if (status == Hosted::RealtimeChannel::Status::Subscribed)
            load();
    });
    // Doesn't wait for the join, so the list fills even when the channel never opens. The returned
    // task can be dropped because load() turns a failed read into error().
    load();
    // The channel is a parameter rather than a capture: parameters are copied into the coroutine's
    // frame, while captures would go with this temporary lambda after the first suspension.
    [](QPointer<Hosted::RealtimeChannel> channel) -> QCoro::Task<> {
        try {
            co_await channel->subscribe();
        } catch (const std::exception &) {
            // The list still loads once; a later action reloads it.
        }
    }(m_channel);
}

void ProjectConnectors::stop()
{
    // Raised before the check of m_live, so a load asked for without start() is dropped as well.
    ++m_generation;
    Q_EMIT stopping();
    if (!m_live)
        return;
    m_live = false;
    // m_channel is cleared at once, so a start() right after this can open its own channel. The
    // local pointer turns null if the old channel is deleted before the timer fires.
    const QPointer<Hosted::RealtimeChannel> channel = std::exchange(m_channel, {});
    if (!channel)
        return;
    disconnect(channel, nullptr, this, nullptr);
    // Later, so that a stop() from inside the channel's own signal never deletes it there.
    Hosted::RealtimeClient *realtime = &m_client.realtime();
    QTimer::singleShot(0, realtime, [realtime, channel] {
        if (channel)
            realtime->removeChannel(channel);
    });
}

QCoro::Task<QJsonObject> ProjectConnectors::call(QString path, QJsonObject body)
{
    QPointer<ProjectConnectors> self(this);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Writes::SiteReply reply =
        co_await Writes::exchange(QByteArray("POST"), path, QByteArray("application/json"), json, abortOnStop(self));
    co_return Writes::siteObject(Writes::successBody(reply));
}

QCoro::Task<ProjectConnectors::Added> ProjectConnectors::add(QString provider, QString returnTo, QJsonObject extra)
{
    QPointer<ProjectConnectors> self(this);
    QJsonObject body{{QStringLiteral("projectId"), m_projectId},
                     {QStringLiteral("provider"), provider},
                     {QStringLiteral("returnTo"), returnTo}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        body.insert(it.key(), it.value());
    const QString path = QStringLiteral("api/connectors");
    const QJsonObject reply = co_await call(path, body);
    const Json::Fields fields(reply, "added connector");
    Added added{fields.optionalText("id"), fields.optionalText("authorizeUrl"), fields.optionalInteger("tools")};
    // load() reports a failed read through error(), so add() still returns the reply when only the
    // reload fails.
    if (self)
        co_await load();
    co_return added;
}

QCoro::Task<QUrl> ProjectConnectors::reconnect(Connector connector, QString returnTo)
{
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("reconnect"));
    body.insert(QStringLiteral("returnTo"), returnTo);
    const QString path = QStringLiteral("api/connectors/") + connector.id;
    const QJsonObject reply = co_await call(path, body);
    const std::optional<QString> address = Json::Fields(reply, "sign-in reply").optionalText("authorizeUrl");
    const QUrl url(address.value_or(QString()), QUrl::StrictMode);
    // A relative address such as `login/start` parses as valid but has no scheme or host, and a
    // browser couldn't open it, so validity alone isn't enough.
    if (!address || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw Writes::Failure(QStringLiteral("The site didn't say where to sign in."));
    co_return url;
}

QCoro::Task<ProjectConnectors::Checked> ProjectConnectors::check(Connector connector)
{
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("check"));
    const QString path = QStringLiteral("api/connectors/") + connector.id;
    const QJsonObject reply = co_await call(path, body);
    const Json::Fields fields(reply, "check reply");
    // Read as optional, then required: a reply without `ok` must not pass for a failed check,
    // which is a normal result.
    const std::optional<bool> ok = fields.optionalBoolean("ok");
    if (!ok)
        fields.fail("ok", "is missing");
    co_return Checked{*ok, fields.optionalInteger("tools"), fields.optionalText("error")};
}

QCoro::Task<> ProjectConnectors::remove(Connector connector)
{
    QPointer<ProjectConnectors> self(this);
    const QString path = QStringLiteral("api/connectors/") + connector.id;
    const Writes::SiteReply reply =
        co_await Writes::exchange(QByteArray("DELETE"), path, QByteArray(), QByteArray(), abortOnStop(self));
    Writes::successBody(reply);
    if (self)
        co_await load();
}

QCoro::Task<> ProjectConnectors::setSync(Connector connector, bool on)
{
    QPointer<ProjectConnectors> self(this);
    // Goes straight to the table instead of through call(), so the request isn't tied to
    // stopping(). The list keeps the old value until the reload.
    Query query(QStringLiteral("project_connectors"));
    QJsonObject values;
    values.insert(QStringLiteral("sync_enabled"), on);
    query.update(values).eq(QStringLiteral("id"), connector.id);
    co_await m_client.execute(query);
    if (self)
        co_await load();
}
