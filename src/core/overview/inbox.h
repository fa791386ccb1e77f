#pragma once

#include "core/rows/account_rows.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class Account;

namespace Desktop {
class LauncherBadge;
class Notifier;
}

namespace Hosted {
class RealtimeChannel;
class RealtimeClient;
} // namespace Hosted

//! The drafts that wait for the signed-in user's approval, across every project the
//! user can see. One per process, owned by MacApp; main thread.
//!
//! While started for an account it keeps the realtime channel "mac:inbox:<meId>" and
//! reloads 0.6 s after any document version changes. Each field announces a change
//! only when it gets a different value. A load or an approval applies its result only
//! while the inbox is still serving the same user it started for, and of two loads the
//! later one wins. While the application is not in front it announces drafts that newly
//! wait and the agent's replies it saw being written, and every successful load sets the
//! launcher's count.
class Inbox : public QObject
{
    Q_OBJECT

public:
    //! The newest draft version of one markdown document that the user may approve.
    struct Draft
    {
        Project project; //!< as the account listed it at load time
        QString fileId;
        QString name;
        qint64 v = 0;
        QString author;
        QString note;

        //! "<project id>/<file id>".
        QString id() const;

        friend bool operator==(const Draft &, const Draft &) = default;
    };

    //! Delay of the reload after a version change arrives on the channel.
    static constexpr std::chrono::milliseconds reloadAfterChange{600};
    //! Delay of the reload after an approval succeeded.
    static constexpr std::chrono::milliseconds reloadAfterApproval{400};

    //! Where the inbox reaches a user who is not looking; any of them may be missing.
    struct Outlets
    {
        QPointer<Desktop::Notifier> notifier;
        QPointer<Desktop::LauncherBadge> badge;
        //! Whether the application is in front: nothing is posted then, nor later.
        std::function<bool()> inFront;
    };

    explicit Inbox(QObject *parent = nullptr);
    ~Inbox() override;

    //! By project name, then file name, both compared by code point with case.
    QList<Draft> drafts() const { return m_drafts; }
    //! Ids of the drafts whose approval is under way.
    QSet<QString> approving() const { return m_approving; }
    //! The last failed load or approval; cleared by a successful load.
    std::optional<QString> error() const { return m_error; }
    //! The realtime channel while started.
    Hosted::RealtimeChannel *channel() const;

    //! Until set, nothing is posted and no count is shown; the application in front is
    //! asked of QGuiApplication unless \a outlets say otherwise.
    void setOutlets(Outlets outlets);

    //! Serves the signed-in \a account (held weakly) from now on, after a stop(): opens
    //! the channel and loads, at once when the account's projects are there, else once
    //! they have arrived. Calling it again restarts.
    void start(Account &account);
    //! Leaves the channel and empties the drafts; results of work started before are
    //! dropped. The account, the error and the approvals under way stay.
    void stop();
    //! Replaces any scheduled reload by one after \a after. A reload loads only while
    //! started and signed in.
    void refresh(std::chrono::milliseconds after);
    //! Approves the version of \a draft that the user saw. On success the draft leaves the
    //! list at once and a reload follows; a failure lands in error(). Never throws; does
    //! nothing without an account or while the same draft is being approved.
    QCoro::Task<> approve(Draft draft);

Q_SIGNALS:
    void draftsChanged(const QList<Inbox::Draft> &drafts);
    void approvingChanged(const QSet<QString> &approving);
    void errorChanged(const std::optional<QString> &error);

private:
    QCoro::Task<> load();
    void leaveChannel();
    void setDrafts(const QList<Draft> &drafts);
    void setApproving(const QSet<QString> &approving);
    void setError(const std::optional<QString> &error);
    void post(const QString &title, const QString &body, const QVariantMap &info) const;

    QList<Draft> m_drafts;
    QSet<QString> m_approving;
    std::optional<QString> m_error;
    QPointer<Account> m_account;
    //! The realtime socket of the account's client, which holds the channel.
    QPointer<Hosted::RealtimeClient> m_realtime;
    QPointer<Hosted::RealtimeChannel> m_channel;
    QMetaObject::Connection m_listening;
    QMetaObject::Connection m_accountLoaded;
    Outlets m_outlets;
    //! Keys of the drafts of the last load that counted; none from start() until then.
    std::optional<QSet<QString>> m_seen;
    //! Ids of agent messages seen streaming and not finished yet.
    QSet<QString> m_writing;
    QTimer m_refreshing;
    bool m_started = false;
    //! Raised by every stop(): work started before it drops its result.
    quint64 m_session = 0;
    //! Raised by every load: only the latest applies its result.
    quint64 m_loads = 0;
};
