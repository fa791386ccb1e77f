#pragma once

#include "auth_service.h"
#include "database.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

namespace Server {

struct SqlPart {
    QString sql;
    QVariantList binds;
};

//! State shared by the rows of one write request.
struct WriteState {
    //! Files (project/id) that had versions when the request started.
    QHash<QString, bool> fileHadVersions;
};

//! Who may read and write which rows (enforced on every data request). A refused
//! write throws 403 (401 when anonymous) with code 42501 and a one-sentence message.
class AccessRules
{
public:
    explicit AccessRules(Database &db);

    //! An SQL condition limiting the rows of \a table (under \a alias) to those the caller may read.
    SqlPart readCondition(const Table &table, const QString &alias, const Caller &caller) const;
    //! Whether the caller may read \a row of \a table, by the same rule as readCondition() and
    //! from the row's own values, so a deleted row is judged as it was.
    bool mayRead(const Table &table, const QJsonObject &row, const Caller &caller) const;

    //! Checks a new row (\a row: its JSON; \a values: what will be stored, which
    //! this may complete with server-written columns).
    void checkInsert(const Table &table, const QJsonObject &row, SqlRow &values, const Caller &caller,
                     WriteState &state);
    //! Whether the caller may change \a old at all; rows they may not are skipped.
    bool mayUpdate(const Table &table, const QJsonObject &old, const Caller &caller);
    //! Checks an update of \a old to \a updated (\a values: the changed columns, which
    //! this may adjust).
    void checkUpdate(const Table &table, const QJsonObject &old, const QJsonObject &updated, SqlRow &values,
                     const Caller &caller);
    bool mayDelete(const Table &table, const QJsonObject &old, const Caller &caller);

    //! The nine project roles (wire values) in their fixed order.
    static const QStringList &roleOrder();

    [[noreturn]] static void refuse(const Caller &caller, const QString &message);

    //! The caller's membership of a project.
    struct Membership {
        bool member = false;
        bool admin = false;
        QStringList roles;
        bool editor() const;
        bool planner() const;
        bool manager() const;
        bool approves(const QString &docRole) const;
    };
    Membership membership(const QString &projectId, const QString &userId) const;
    //! The caller's role in a workspace: "admin", "member" or empty.
    QString workspaceRole(const QString &workspaceId, const QString &userId) const;
    //! The names a person writes under: profile name, short name, first name.
    QStringList namesOf(const QString &userId) const;

private:
    void checkVersionInsert(const QJsonObject &row, const Caller &caller, const Membership &m, WriteState &state);
    void checkVersionUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                            const Caller &caller, const Membership &m);
    void checkFileUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                         const Caller &caller, const Membership &m);
    void checkRecord(const QJsonObject &row, const Caller &caller, const Membership &m, bool existing);
    void checkChatInsert(const QJsonObject &row, const Caller &caller);
    bool ownsStory(const QJsonObject &story, const QString &userId) const;

    Database &m_db;
};

} // namespace Server
