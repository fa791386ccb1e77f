#pragma once

#include "core/coding/code_rows.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace Hosted {
class Client;
class RealtimeChannel;
struct PostgresChange;
} // namespace Hosted

//! One project's coding: its settings, its sessions of the last 30 days (newest first)
//! and its workspace's plan, kept live through the channel `ios:coding:<projectId>`, and
//! the web-API calls that start, steer and set up sessions. The project model owns and
//! stops it; coding surfaces call start(). Signals fire only on real changes. Main thread.
class ProjectCoding : public QObject
{
    Q_OBJECT

public:
    //! The most sessions a load reads.
    static constexpr int windowSize = 200;
    //! How far back a load reads, in days.
    static constexpr int windowDays = 30;

    //! A store with \a offline set never opens its channel.
    //! \a client must outlive the store.
    ProjectCoding(Hosted::Client &client, QString projectId, QObject *parent = nullptr, bool offline = false);
    ~ProjectCoding() override;

    QString projectId() const { return m_projectId; }
    //! The project's row of `project_code`; none until loaded, and when it has none.
    const std::optional<CodeSettings> &settings() const { return m_settings; }
    //! Every held row that decodes, newest `created_at` first.
    const QList<CodeSession> &sessions() const { return m_sessions; }
    //! True once the first load has ended, whatever its outcome.
    bool loaded() const { return m_loaded; }
    //! True once a settings read has succeeded: before, an absent settings() may only
    //! mean the read failed, and a form must not offer to overwrite the real ones.
    bool settingsRead() const { return m_settingsRead; }
    //! The workspace's billing plan, once read.
    const std::optional<QString> &plan() const { return m_plan; }
    //! The story's newest session.
    std::optional<CodeSession> session(const QString &fileId) const;
    //! True from start() to stop().
    bool isLive() const { return m_channel != nullptr; }

    //! Opens the channel and loads, the plan too when \a workspaceId is given; does
    //! nothing while live or offline.
    void start(std::optional<QString> workspaceId);
    //! Closes the channel; loads still running apply nothing. The data stays.
    void stop();
    //! Reads settings, sessions and, when \a workspaceId is given and the plan is not
    //! known, the plan. Loads run one after another: one asked for while another runs
    //! follows it. Rows merged while a load's query runs are merged again over its
    //! result, so neither loses the other. Failures keep what is held. Never throws.
    QCoro::Task<> load(std::optional<QString> workspaceId = std::nullopt);

    //! Starts a session on a story; the returned session is merged at once.
    //! Throws Writes::Failure with the server's sentence, or the transport's error.
    QCoro::Task<CodeSession> startSession(QString fileId, QString key, QString title, qint64 cap);
    //! Sends an "instruction", an "answer" or a "stop"; the returned session is merged.
    QCoro::Task<CodeSession> say(QString sessionId, QString kind, QString text);
    //! Saves the settings: an empty connector or repository goes as null, the branch
    //! without surrounding spaces and tabs, or null when nothing is left.
    QCoro::Task<> saveSettings(bool enabled, QString connectorId, QString repo, QString baseBranch, QString size);
    //! The repositories a connection lists, in the server's order.
    static QCoro::Task<QStringList> repos(QString connectorId);

Q_SIGNALS:
    void settingsChanged();
    void sessionsChanged();
    void loadedChanged();
    void planChanged();

private:
    //! One pass of load().
    QCoro::Task<> loadOnce(std::optional<QString> workspaceId);
    //! Merges \a row into the held row of its id, key by key.
    void patch(const QJsonObject &row);
    void merge(const QJsonObject &row);
    //! Puts the decoded rows in order and tells when they changed.
    void rebuild();
    void onSessionChange(const Hosted::PostgresChange &change);
    void setSettings(std::optional<CodeSettings> settings);
    void setPlan(std::optional<QString> plan);
    QCoro::Task<QJsonObject> call(QString path, QJsonObject body);

    Hosted::Client &m_client;
    const QString m_projectId;
    const bool m_offline;
    std::optional<CodeSettings> m_settings;
    QList<CodeSession> m_sessions;
    bool m_loaded = false;
    bool m_settingsRead = false;
    std::optional<QString> m_plan;
    //! Every held row as it came, by id.
    QHash<QString, QJsonObject> m_raw;
    //! The decoded rows, by id; a row that does not decode is held but not here.
    QHash<QString, CodeSession> m_decoded;
    QPointer<Hosted::RealtimeChannel> m_channel;
    //! Raised by stop(): work started before it applies nothing.
    quint64 m_generation = 0;
    bool m_loading = false;
    //! Another load was asked for while one ran; with the workspace it named.
    bool m_again = false;
    std::optional<QString> m_againWorkspace;
    //! Rows merged while a load runs, merged again over its result.
    QList<QJsonObject> m_replay;
};
