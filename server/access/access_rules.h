#pragma once

#include "auth/auth_service.h"
#include "database/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <chrono>
#include <optional>

namespace Server {

struct SqlPart {
    QString sql;
    QVariantList binds;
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
    void checkInsert(const Table &table, const QJsonObject &row, SqlRow &values, const Caller &caller);
    //! Whether the caller may change \a old at all; rows they may not are skipped.
    bool mayUpdate(const Table &table, const QJsonObject &old, const Caller &caller);
    //! Checks an update of \a old to \a updated (\a values: the changed columns, which
    //! this may adjust).
    void checkUpdate(const Table &table, const QJsonObject &old, const QJsonObject &updated, SqlRow &values,
                     const Caller &caller);
    //! Whether the caller may delete \a old.
    bool mayDelete(const Table &table, const QJsonObject &old, const Caller &caller);
    //! Keeps the versions of \a files (rows the caller may delete) and of the files below them
    //! as deleted by the caller, one statement a project, for the caller's undo (see undoWindow).
    void keepForUndo(const QList<QJsonObject> &files, const Caller &caller);

    //! How long the versions a caller deleted may be put back, exactly as they were, by
    //! that caller alone: the one way to write an approved version or another person's
    //! name without being the document's approver or that person.
    static constexpr std::chrono::minutes undoWindow{2};

    //! The nine project roles (wire values) in their fixed order.
    static const QStringList &roleOrder();
    //! \a roles in the fixed order without repeats, or none unless they are a non-empty list
    //! of project roles.
    static std::optional<QJsonArray> normalisedRoles(const QJsonValue &roles);

    //! The longest project or workspace name, in user-perceived characters and in UTF-8 bytes.
    static constexpr int maxName = 60;
    static constexpr int maxNameBytes = 240;
    //! Whether \a name, trimmed, has 1 to maxName user-perceived characters and at most maxNameBytes.
    static bool isName(const QString &name);
    //! Why \a name can't be a \a what ("project") name for the characters it holds, or none: a
    //! control, format or line-separator character (a joiner between two characters aside), or
    //! nothing visible.
    static std::optional<QString> nameCharacterRefusal(const QString &name, const QString &what);

    //! The longest project description, in user-perceived characters and in UTF-8 bytes.
    static constexpr int maxDescription = 2000;
    static constexpr int maxDescriptionBytes = 4 * maxDescription;
    static bool isDescription(const QString &description);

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
    void checkVersionInsert(const QJsonObject &row, const Caller &caller, const Membership &m);
    void checkVersionUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                            const Caller &caller, const Membership &m);
    void checkAuthor(const QString &author, const Caller &caller) const;
    //! Whether \a row puts back, unchanged, a version \a userId deleted within the undo
    //! window from a file of the same \a docRole.
    bool restoresDeleted(const QJsonObject &row, const QString &docRole, const QString &userId);
    //! Whether \a after differs from \a before only in the first status line, in the same
    //! place; the story's owner who can't edit may only write the story's own status there.
    bool isStatusLineEdit(const QString &before, const QString &after, const QString &projectId,
                          const QJsonObject &story, const Caller &caller, const Membership &m) const;
    //! The status-line endings ("· **Owner:** … · **Points:** …") the client writes for \a story.
    QStringList statusLineTails(const QString &projectId, const QJsonObject &story) const;
    //! The name of a project of the workspace that would be left without an admin if
    //! \a userId left it, or none.
    std::optional<QString> projectLeftWithoutAdmin(const QString &workspaceId, const QString &userId) const;
    void checkFileUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                         const Caller &caller, const Membership &m);
    void checkRecord(const QJsonObject &row, const Caller &caller, const Membership &m, bool existing);
    //! Refuses an upload record whose node is a folder.
    void checkUploadPlace(const QJsonObject &data, const QString &projectId, const Caller &caller) const;
    void checkChatInsert(const QJsonObject &row, const Caller &caller);
    bool ownsStory(const QJsonObject &story, const QString &userId) const;

    Database &m_db;
};

} // namespace Server
