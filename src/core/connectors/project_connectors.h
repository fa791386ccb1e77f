#pragma once

#include "core/connectors/connectors.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace Hosted {
class Client;
class RealtimeChannel;
} // namespace Hosted

//! The live list of one project's connections and the actions on them. The project model
//! owns it and stops it; screens that show connections call start(). No action changes
//! the list itself: each reloads it from the backend once it has succeeded. Main thread.
class ProjectConnectors : public QObject
{
    Q_OBJECT

public:
    //! The reply of adding a connection and of signing in again.
    struct Added
    {
        std::optional<QString> id;
        std::optional<QString> authorizeUrl; //!< where the member signs in, in the browser
        std::optional<qint64> tools;
    };
    //! The reply of a check.
    struct Checked
    {
        bool ok = false;
        std::optional<qint64> tools;
        std::optional<QString> error;
    };

    //! A model with \a offline set never opens its channel.
    //! \a client must outlive the model.
    ProjectConnectors(Hosted::Client &client, QString projectId, QObject *parent = nullptr, bool offline = false);
    ~ProjectConnectors() override;

    QString projectId() const { return m_projectId; }
    //! The connections, oldest first; none until the first successful load.
    const std::optional<QList<Connector>> &list() const { return m_list; }
    //! Why the last load failed; none after a successful one.
    const std::optional<QString> &error() const { return m_error; }
    //! True from start() to stop().
    bool isLive() const { return m_live; }

    //! Reads the project's connections. A failure sets error() and keeps the list. A load
    //! that ends after a later-started one has applied its result is dropped, so an older
    //! list never replaces a newer one; when it returns, the list is at least as new as
    //! this load. Never throws.
    QCoro::Task<> load();
    //! Opens the channel `ios:connectors:<projectId>`, loads, and reloads on each of its
    //! events and once more when it is joined. Does nothing while live.
    void start();
    //! Closes the channel, aborts the web-API requests in flight and drops the results of
    //! loads still running. list() and error() keep their values.
    void stop();

    //! Creates a connection; \a extra goes into the request body over the base keys.
    //! Reloads after success. Throws Writes::Failure, or the backend's error.
    QCoro::Task<Added> add(QString provider, QString returnTo, QJsonObject extra);
    //! The address where the member signs in again; throws Writes::Failure "The site
    //! didn't say where to sign in." when the reply names no web address.
    QCoro::Task<QUrl> reconnect(Connector connector, QString returnTo);
    //! A reply with `ok` false is a check that failed, not an error.
    QCoro::Task<Checked> check(Connector connector);
    //! Deletes the connection through the web API and reloads.
    QCoro::Task<> remove(Connector connector);
    //! Switches background sync; reloads after success.
    QCoro::Task<> setSync(Connector connector, bool on);

Q_SIGNALS:
    //! Only when the list differs from the one before.
    void listChanged();
    void errorChanged();
    //! stop() aborts the requests in flight through this.
    void stopping();

private:
    QCoro::Task<QJsonObject> call(QString path, QJsonObject body);
    void setList(QList<Connector> list);
    void setError(std::optional<QString> error);

    Hosted::Client &m_client;
    const QString m_projectId;
    const bool m_offline;
    std::optional<QList<Connector>> m_list;
    std::optional<QString> m_error;
    bool m_live = false;
    QPointer<Hosted::RealtimeChannel> m_channel;
    //! Raised by stop(): work started before it applies nothing.
    quint64 m_generation = 0;
    //! Numbers each load() as it starts.
    quint64 m_loads = 0;
    //! The number of the load whose result shows: an older one that ends later is dropped.
    quint64 m_applied = 0;
};
