#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/chat_rows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class Account;

//! The cross-project overview behind the projects home: one summary card per member
//! project, the drafts waiting for this user's approval and the newest activity.
//! One per session (Session::overview()). Main thread.
//!
//! A load reads the user's member projects in six parallel queries and one on their
//! documents, then publishes cards, needs and activity in one step. A newer load,
//! clear() or cancel() makes a running load end without publishing anything, so a
//! signed-out or previous user's data never comes back.
class Overview : public QObject
{
    Q_OBJECT

public:
    enum class PhaseState { done, revising, current, started, next };

    //! One step of a card's phase strip.
    struct Phase
    {
        QString label; //!< "Idea", "Specs", "Design", "Build", "Test" or "Release"
        PhaseState state = PhaseState::next;

        friend bool operator==(const Phase &, const Phase &) = default;
    };

    //! The summary of one project.
    struct Card
    {
        QList<Phase> phases;
        std::optional<QString> sprint;
        std::optional<int> sprintPct; //!< present exactly when sprint is
        std::optional<QString> milestone;
        int unread = 0;
        std::optional<Activity> last;
        bool loaded = false;

        //! The phase the card shows: the last current one, else the last revising or
        //! started one, else the first next one, else the last (0 without phases).
        int phaseIndex() const;

        friend bool operator==(const Card &, const Card &) = default;
    };

    //! One draft version waiting for this user's approval.
    struct Need
    {
        Project project;
        QString fileId;
        QString name;
        int v = 0;
        QString author;
        QString note;
        //! The file's folder path ("specs/api"), only where another need of the project
        //! would read alike; else empty.
        QString folder;

        friend bool operator==(const Need &, const Need &) = default;
    };

    using ActivityEntry = std::pair<Project, Activity>;

    explicit Overview(QObject *parent = nullptr);

    QHash<QString, Card> cards() const { return m_cards; }
    QList<Need> needs() const { return m_needs; }
    QList<ActivityEntry> activity() const { return m_activity; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    //! Why the newest load failed; none after a success, a cancel() or a clear().
    std::optional<QString> failure() const { return m_failure; }

    //! Loads the overview of \a account's signed-in user. Never throws; a failure keeps
    //! the published data and sets failure(). From then on the overview is cleared
    //! whenever \a account drops its user's data.
    QCoro::Task<> load(Account &account);
    //! Loads still running end without publishing anything.
    void cancel();
    //! cancel(), then empties cards, needs and activity, forgets the failure and sets
    //! loaded to false.
    void clear();

Q_SIGNALS:
    void cardsChanged(const QHash<QString, Overview::Card> &cards);
    void needsChanged(const QList<Overview::Need> &needs);
    void activityChanged(const QList<Overview::ActivityEntry> &activity);
    void loadingChanged(bool loading);
    void loadedChanged(bool loaded);
    void failureChanged(const std::optional<QString> &failure);

private:
    void setCards(const QHash<QString, Card> &cards);
    void setNeeds(const QList<Need> &needs);
    void setActivity(const QList<ActivityEntry> &activity);
    void setLoaded(bool loaded);
    void setLoading(bool loading);
    void setFailure(const std::optional<QString> &failure);

    QHash<QString, Card> m_cards;
    QList<Need> m_needs;
    QList<ActivityEntry> m_activity;
    bool m_loading = false;
    bool m_loaded = false;
    std::optional<QString> m_failure;
    //! Raised by every load and cancel(): only the load that matches may publish.
    quint64 m_generation = 0;
    //! Loads with member projects still running.
    int m_running = 0;
};
