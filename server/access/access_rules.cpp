/*
 * Decides who may read, add, change and delete the rows of each table. Reading is one SQL
 * condition per table, used in queries or run on a single row held as JSON; writing is a list of
 * plain conditions plus code for what they can't express. The insert and update checks throw
 * through refuse() and may rewrite the values, so what gets stored must be the values as they
 * stand after the check. An update needs mayUpdate() for the right to the row and then
 * checkUpdate() for what changes in it. Rights are looked up in the database at each call.
 */
#include "access_rules.h"

#include "core/account/approvers.h"

#include "record_shapes.h"
#include "rest/json_text.h"
#include "storage/storage_service.h"
#include "rest/values.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Server {

namespace {

// {t} is replaced by the table's alias in readCondition(), which also binds the caller's id to
// each "?". A rule can therefore hold no "?" that means anything else.
const QString isMember = QStringLiteral(
    "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = {t}.project_id AND pm.user_id = ?)");
const QString isWorkspaceMember = QStringLiteral(
    "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.workspace_id AND wm.user_id = ?)");

// A table without an entry can't be read by anyone, since readCondition() turns a missing rule
// into a false condition. The rule for profiles is an OR without brackets around it, so a query
// that joins it to further conditions has to add them.
const QHash<QString, QString> &readRules()
{
    static const QHash<QString, QString> rules{
        {"profiles", "{t}.id = ? OR EXISTS (SELECT 1 FROM workspace_members a JOIN workspace_members b ON "
                     "a.workspace_id = b.workspace_id WHERE a.user_id = ? AND b.user_id = {t}.id) OR EXISTS (SELECT 1 "
                     "FROM project_members a JOIN project_members b ON a.project_id = b.project_id WHERE a.user_id = ? "
                     "AND b.user_id = {t}.id)"},
        {"workspaces", "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.id AND wm.user_id = ?)"},
        {"workspace_members", isWorkspaceMember},
        // Expired invitations are gone for everyone: past expires_at (microseconds) by the clock of SQLite.
        {"workspace_invites", "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.workspace_id "
                              "AND wm.user_id = ? AND wm.role = 'admin') AND {t}.expires_at > "
                              "CAST((julianday('now') - 2440587.5) * 86400000000 AS INTEGER)"},
        {"projects", "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = {t}.id AND pm.user_id = ?)"},
        {"project_members", isMember},
        {"files", isMember},
        {"file_versions", isMember},
        {"project_records", isMember},
        {"chat_messages", "{t}.owner_id = ? AND " + isMember},
        {"chat_reads", "{t}.user_id = ?"},
        {"agent_jobs", "{t}.requested_by = ?"},
        {"project_connectors", "({t}.owner_id IS NULL OR {t}.owner_id = ?) AND " + isMember},
        {"project_code", isMember},
        {"code_sessions", isMember},
        {"workspace_billing", isWorkspaceMember},
    };
    return rules;
}

//! Why a planner's list of sprints can't be stored: a number twice, two running
//! sprints, or one ending before it starts; none when it can.
std::optional<QString> sprintsProblem(const QJsonValue &sprints)
{
    // Anything but an array reads as an empty list and has no problem. Entries without a numeric
    // number are left out of the check for duplicates.
    QSet<qint64> numbers;
    int active = 0;
    for (const QJsonValue &entry : sprints.toArray()) {
        const QJsonObject sprint = entry.toObject();
        const QJsonValue number = sprint.value("number");
        if (number.isDouble()) {
            if (numbers.contains(number.toInteger()))
                return QStringLiteral("Two sprints can't have the same number.");
            numbers.insert(number.toInteger());
        }
        if (sprint.value("state").toString() == QLatin1String("active") && ++active > 1)
            return QStringLiteral("Only one sprint can run at a time.");
        const QDate start = QDate::fromString(sprint.value("start").toString(), Qt::ISODate);
        const QDate end = QDate::fromString(sprint.value("end").toString(), Qt::ISODate);
        // Compared only when both dates are valid ISO dates; a sprint that starts and ends on the
        // same day passes.
        if (start.isValid() && end.isValid() && end < start)
            return QStringLiteral("A sprint can't end before it starts.");
    }
    return std::nullopt;
}

// A plain condition on a stored row: who the caller must be for it.
struct RowCondition {
    // Caller compares the column itself with the caller's id. The others take the column as the id
    // of a workspace or project and look up the caller's rights there; ProjectRoleHolder asks for
    // at least one role on top of membership.
    enum Who { Caller, WorkspaceAdmin, ProjectMember, ProjectRoleHolder, ProjectManager } who;
    QString column;  //!< the row's column holding the caller's, workspace's or project's id
    QString owner{}; //!< when set, this column must also be empty or the caller
};

// The write rules that are plain conditions; the rest is code in checkInsert, checkUpdate and mayDelete.
struct WriteRule {
    std::optional<RowCondition> update; //!< whose rows the caller may update
    QSet<QString> updatable;            //!< the columns an update may change; empty: the code decides
    QString notUpdatable;               //!< the refusal when it changes another
    std::optional<RowCondition> remove; //!< whose rows the caller may delete, where no code decides
};

// Returns null for a table without an entry, which mayUpdate() takes as a no. The pointer stays
// valid, as it leads into a static table that isn't changed after it is built.
const WriteRule *writeRule(const QString &table)
{
    using C = RowCondition;
    // The entries give update, updatable, notUpdatable and remove, in that order. Where the set of
    // columns is empty, as for files, versions and records, the code called from checkUpdate()
    // decides what may change.
    static const QHash<QString, WriteRule> rules{
        {"profiles", {C{C::Caller, "id"}, {"avatar_path"}, "Only your photo can be changed here.", {}}},
        {"workspaces",
         {C{C::WorkspaceAdmin, "id"}, {"name", "logo_path", "allowed_domain"}, "That workspace setting can't be changed.", {}}},
        {"workspace_members", {C{C::WorkspaceAdmin, "workspace_id"}, {"role"}, "Only a member's role can be changed.", {}}},
        {"workspace_invites", {{}, {}, {}, C{C::WorkspaceAdmin, "workspace_id"}}},
        {"chat_reads", {C{C::Caller, "user_id"}, {"unread"}, "Only the unread count can be reset.", {}}},
        {"projects",
         {C{C::ProjectMember, "id"}, {"name", "description", "logo_path", "facts"}, "That project setting can't be changed.", {}}},
        {"project_members",
         {C{C::ProjectManager, "project_id"}, {"roles", "is_admin"}, "Only roles and admin rights can be changed.", {}}},
        {"files", {C{C::ProjectRoleHolder, "project_id"}, {}, {}, {}}},
        {"project_records", {C{C::ProjectRoleHolder, "project_id"}, {}, {}, {}}},
        {"file_versions", {C{C::ProjectMember, "project_id"}, {}, {}, {}}},
        {"project_connectors",
         {C{C::ProjectMember, "project_id", "owner_id"}, {"sync_enabled"}, "Only syncing can be switched here.", {}}},
    };
    const auto it = rules.constFind(table);
    return it == rules.cend() ? nullptr : &*it;
}

bool holds(const RowCondition &condition, const AccessRules &rules, const QJsonObject &row, const QString &me)
{
    // An empty owner column means the row is shared, so the condition below decides alone; a row
    // owned by someone else fails whatever the caller's rights in the project.
    if (!condition.owner.isEmpty() && !row.value(condition.owner).isNull() && row.value(condition.owner).toString() != me)
        return false;
    const QString id = row.value(condition.column).toString();
    switch (condition.who) {
    case RowCondition::Caller: return id == me;
    case RowCondition::WorkspaceAdmin: return rules.workspaceRole(id, me) == QLatin1String("admin");
    case RowCondition::ProjectMember: return rules.membership(id, me).member;
    case RowCondition::ProjectRoleHolder: {
        const AccessRules::Membership m = rules.membership(id, me);
        return m.member && !m.roles.isEmpty();
    }
    case RowCondition::ProjectManager: return rules.membership(id, me).manager();
    }
    return false;
}


// Looks just at the columns being written and leaves out those whose value stays the same. A
// client may thus send back a whole row: with name and body written and the name as before, the
// result is {"body"}.
QSet<QString> changedColumns(const QJsonObject &old, const QJsonObject &updated, const SqlRow &values)
{
    QSet<QString> changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (old.value(it.key()) != updated.value(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

// A JSON column can arrive as an object or as its text. Text that doesn't hold an object gives an
// empty object, so a caller can't tell the two apart.
QJsonObject jsonObjectOf(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

// The pieces of a story's status line, such as "**Status:** Ready · **Owner:** Ann · **Points:**
// 3". The edit check compares lines built from them character by character.
const QLatin1String statusMark("**Status:**");
const QString statusSeparator = QStringLiteral(" \u00B7 ");

// Whether \a path is a storage key below "<prefix>/" (null clears the path and passes).
bool isKeyUnder(const QJsonValue &path, const QString &prefix)
{
    if (path.isNull())
        return true;
    const QString key = path.toString();
    // The slash belongs to the comparison: without it the prefix "ab" would also admit the key
    // "abc/logo".
    return StorageService::validKey(key) && key.startsWith(prefix + u'/');
}

// The stored form of a member's \a roles, normalised; refuses anything but project roles.
QString checkedRoles(const QJsonValue &roles, const Caller &caller)
{
    const std::optional<QJsonArray> normalised = AccessRules::normalisedRoles(roles);
    if (!normalised)
        AccessRules::refuse(caller, QStringLiteral("Roles must be project roles."));
    return JsonText::compact(*normalised);
}

// Whether the status label (the client writes "In progress" for in_progress) names \a status,
// a status word of lower-case letters and digits joined by "_".
bool labelNames(const QString &label, const QString &status)
{
    static const QRegularExpression word(QStringLiteral("^[a-z0-9]+(?:_[a-z0-9]+)*$"));
    // "In progress" becomes "in_progress" and so names that status. An empty status fails the
    // pattern, so no label names it.
    return word.match(status).hasMatch() && label.toLower().replace(u' ', u'_') == status;
}

} // namespace

// Serves both as the list of allowed roles and as the order in which normalisedRoles() writes
// them, so moving an entry changes the stored form.
const QStringList &AccessRules::roleOrder()
{
    static const QStringList roles{"po", "pm", "ba", "designer", "tech-lead", "developer", "qa", "devops", "stakeholder"};
    return roles;
}

// One unknown or non-string entry refuses the whole list, and so does an empty list or a value
// that isn't an array. The result is built by walking roleOrder(), which drops duplicates and
// fixes the order: ["qa", "po", "qa"] becomes ["po", "qa"].
std::optional<QJsonArray> AccessRules::normalisedRoles(const QJsonValue &roles)
{
    const QJsonArray listed = roles.toArray();
    if (!roles.isArray() || listed.isEmpty())
        return std::nullopt;
    for (const QJsonValue &role : listed) {
        if (!roleOrder().contains(role.toString()))
            return std::nullopt;
    }
    QJsonArray normalised;
    for (const QString &role : roleOrder()) {
        if (listed.contains(role))
            normalised.append(role);
    }
    return normalised;
}

namespace {

// Whether \a text has at most \a count user-perceived characters and \a bytes of UTF-8.
bool fitsIn(const QString &text, int count, int bytes)
{
    // The byte limit is needed beside the character limit because one visible character can carry
    // any number of combining marks. Testing it first also bounds the text that is walked below.
    if (text.toUtf8().size() > bytes)
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // Each step ends one visible character, and -1 comes after the last; an "e" followed by a
    // combining accent counts as 1.
    while (graphemes.toNextBoundary() >= 0)
        ++seen;
    return seen <= count;
}

// Letters that draw nothing: Hangul fillers and the blank braille pattern.
bool isBlankLetter(uint c)
{
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

// A zero-width joiner or non-joiner between two characters that are neither space nor joiner,
// as in emoji sequences and some scripts' words.
bool isJoinerInside(const QList<uint> &points, qsizetype i)
{
    const auto isJoiner = [](uint c) { return c == 0x200C || c == 0x200D; };
    // The bounds are tested before the neighbours are read. A joiner at either end, next to a
    // space or next to another joiner gives false.
    return isJoiner(points.at(i)) && i > 0 && i + 1 < points.size() && !isJoiner(points.at(i - 1))
        && !isJoiner(points.at(i + 1)) && !QChar::isSpace(points.at(i - 1)) && !QChar::isSpace(points.at(i + 1));
}

} // namespace

// Judges the length alone, without the spaces around the name; nameCharacterRefusal() judges the
// characters, so a new name needs both.
bool AccessRules::isName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && fitsIn(trimmed, maxName, maxNameBytes);
}

std::optional<QString> AccessRules::nameCharacterRefusal(const QString &name, const QString &what)
{
    // Works on whole code points, so that a character outside the basic plane, such as an emoji,
    // is classified as itself and not as two surrogates.
    const QList<uint> points = name.trimmed().toUcs4();
    bool visible = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        switch (QChar::category(points.at(i))) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            // Joiners belong to the format characters, so without this exception emoji sequences
            // would be refused along with real control characters.
            if (!isJoinerInside(points, i))
                return QStringLiteral("A %1 name can't hold line breaks, tabs or other control characters.").arg(what);
            break;
        // Spaces and combining marks are allowed but don't count as visible, so a name made of
        // nothing else is refused after the loop.
        case QChar::Separator_Space:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            visible = visible || !isBlankLetter(points.at(i));
        }
    }
    if (!visible)
        return QStringLiteral("A %1 name needs a character that shows.").arg(what);
    return std::nullopt;
}

// Unlike isName(), accepts an empty text and counts the spaces around it.
bool AccessRules::isDescription(const QString &description)
{
    return fitsIn(description, maxDescription, maxDescriptionBytes);
}

AccessRules::AccessRules(Database &db)
    : m_db(db)
{
}

// Doesn't return: code after a call to it runs only when the condition for refusing did not hold,
// and the checks in this class rely on that. A signed-in user gets 403 and any other caller 401.
void AccessRules::refuse(const Caller &caller, const QString &message)
{
    throw restError(caller.isUser() ? 403 : 401, QStringLiteral("42501"), message);
}

bool AccessRules::Membership::editor() const
{
    return People::mayEdit(roles);
}

// Being a project admin isn't enough here; one of the three roles is needed.
bool AccessRules::Membership::planner() const
{
    return roles.contains("po") || roles.contains("pm") || roles.contains("tech-lead");
}

// The admin flag is enough on its own, even for a member without roles.
bool AccessRules::Membership::manager() const
{
    return admin || roles.contains("pm");
}

bool AccessRules::Membership::approves(const QString &docRole) const
{
    return People::mayApprove(roles, docRole);
}

// Someone who isn't in the project gets an untouched Membership, with no error. A member can still
// have an empty list of roles, which is why several checks ask for both.
AccessRules::Membership AccessRules::membership(const QString &projectId, const QString &userId) const
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT roles, is_admin FROM project_members WHERE project_id = ? AND user_id = ?"),
                                {projectId, userId});
    Membership m;
    if (!query.next())
        return m;
    m.member = true;
    m.admin = query.value(1).toBool();
    for (const QJsonValue &role : QJsonDocument::fromJson(query.value(0).toByteArray()).array())
        m.roles.append(role.toString());
    return m;
}

// Empty when the user isn't in the workspace; the check for new project members relies on that.
QString AccessRules::workspaceRole(const QString &workspaceId, const QString &userId) const
{
    return m_db.scalar(QStringLiteral("SELECT role FROM workspace_members WHERE workspace_id = ? AND user_id = ?"),
                       {workspaceId, userId})
        .toString();
}

// Gives the full name, the short name and the first word of the full name, without the empty ones:
// "Ann Lee" with the short name "AL" gives "Ann Lee", "AL", "Ann". The order matters, as
// checkRecord() compares a comment's author with the first.
QStringList AccessRules::namesOf(const QString &userId) const
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT name, short FROM profiles WHERE id = ?"), {userId});
    QStringList names;
    if (query.next()) {
        const QString name = query.value(0).toString();
        names << name << query.value(1).toString() << name.section(u' ', 0, 0);
    }
    names.removeAll(QString());
    return names;
}

// Returns a condition to place after WHERE, with its binds. \a alias goes into the SQL text as it
// is, so it must come from code and not from a request.
SqlPart AccessRules::readCondition(const Table &table, const QString &alias, const Caller &caller) const
{
    const QString rule = readRules().value(table.name);
    // A caller who is no user, or a table without a rule, gets the false condition "0": the query
    // then finds no rows instead of failing.
    if (!caller.isUser() || rule.isEmpty())
        return {QStringLiteral("0"), {}};
    SqlPart part{QString(rule).replace(QLatin1String("{t}"), alias), {}};
    // One bind per "?", each the caller's id; the rule for profiles takes three.
    for (qsizetype i = 0; i < part.sql.count(u'?'); ++i)
        part.binds.append(caller.userId);
    return part;
}

// Puts the values of \a row into a one-row subquery and runs the table's own read condition on it,
// so the rule isn't written a second time. The row need not be stored, so a deleted one can be
// asked about too; memberships are those of now.
bool AccessRules::mayRead(const Table &table, const QJsonObject &row, const Caller &caller) const
{
    QStringList columns;
    QVariantList binds;
    for (const Column &column : table.columns) {
        columns.append(QStringLiteral("? AS \"%1\"").arg(column.name));
        const QJsonValue value = row.value(column.name);
        // A column the row lacks is treated as NULL, so the condition still finds each column it
        // names.
        if (value.isUndefined() || value.isNull()) {
            binds.append(QVariant());
            continue;
        }
        // Wraps the value in an array, since a QJsonDocument can't hold a bare one, and then cuts
        // off the two brackets: ["a"] leaves "a" with its quotes.
        const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        try {
            binds.append(Values::fromJson(table, column, list.mid(1, list.size() - 2)));
        } catch (const HttpError &) {
            // A value that doesn't fit its column makes the row unreadable; the error doesn't
            // reach the caller.
            return false;
        }
    }
    const SqlPart condition = readCondition(table, QStringLiteral("r"), caller);
    // The condition's binds go last, because the columns' "?" marks come first in the statement.
    binds.append(condition.binds);
    return !m_db.scalar(QStringLiteral("SELECT 1 FROM (SELECT %1) r WHERE %2").arg(columns.join(u','), condition.sql), binds)
                .isNull();
}

// The owner of a story is either a user id or a name; names are compared without regard to case
// with those from namesOf(). A story without an owner belongs to nobody.
bool AccessRules::ownsStory(const QJsonObject &story, const QString &userId) const
{
    const QString owner = story.value("owner").toString();
    if (owner.isEmpty())
        return false;
    if (owner == userId)
        return true;
    const QStringList names = namesOf(userId);
    return std::any_of(names.begin(), names.end(), [&](const QString &n) { return n.compare(owner, Qt::CaseInsensitive) == 0; });
}

// Returns when the row may be added and throws when not. It fills in written_by and the normalised
// roles in \a values itself, and a table without a branch here is refused.
void AccessRules::checkInsert(const Table &table, const QJsonObject &row, SqlRow &values, const Caller &caller)
{
    if (!caller.isUser())
        refuse(caller, QStringLiteral("Sign in to change anything."));
    const QString me = caller.userId;
    const QString projectId = row.value("project_id").toString();
    // Tables without a project_id keep an empty membership, so no project right can be read from
    // it for them.
    const Membership m = table.column("project_id") ? membership(projectId, me) : Membership();
    const QString &name = table.name;
    if (name == QLatin1String("files")) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can add files."));
        const QJsonValue parent = row.value("parent_id");
        // The lookup is limited to the same project: a folder of another one isn't found, gives an
        // empty type and is refused. A null parent skips the check.
        if (parent.isString()
            && m_db.scalar(QStringLiteral("SELECT type FROM files WHERE project_id = ? AND id = ?"), {projectId, parent.toString()})
                   .toString() != QLatin1String("folder"))
            refuse(caller, QStringLiteral("A file's parent must be a folder of the same project."));
    } else if (name == QLatin1String("file_versions")) {
        checkVersionInsert(row, caller, m);
    } else if (name == QLatin1String("project_records")) {
        checkRecord(row, caller, m, false);
        // Overwrites whatever the client sent, as checkUpdate() later trusts this column to tell
        // whose record it is.
        values.insert("written_by", me);
    } else if (name == QLatin1String("chat_messages")) {
        if (!m.member)
            refuse(caller, QStringLiteral("Only members of this project can chat in it."));
        checkChatInsert(row, caller);
    } else if (name == QLatin1String("chat_reads")) {
        // A missing unread count is taken as 0 here.
        if (!m.member || row.value("user_id").toString() != me || row.value("unread").toInt(0) != 0)
            refuse(caller, QStringLiteral("You can only mark your own chat as read."));
    } else if (name == QLatin1String("agent_jobs")) {
        if (!m.member || row.value("requested_by").toString() != me)
            refuse(caller, QStringLiteral("You can only ask the agent for yourself, in your own projects."));
        if (row.contains("status") && row.value("status").toString() != QLatin1String("queued"))
            refuse(caller, QStringLiteral("A new job must be queued."));
        // A missing kind counts as chat. Members may ask for chat, editors also for drafts, and
        // any other kind is refused.
        const QString kind = row.value("kind").toString(QStringLiteral("chat"));
        if (kind != QLatin1String("chat") && !(kind == QLatin1String("draft") && m.editor()))
            refuse(caller, QStringLiteral("Only people who can edit this project can ask for drafts."));
        const QString replyId = row.value("input").toObject().value("replyMessageId").toString();
        // The placeholder has to be there before the job: an assistant message of the caller's
        // that is still streaming, which checkChatInsert() lets the client add.
        if (m_db.scalar(QStringLiteral("SELECT 1 FROM chat_messages WHERE project_id = ? AND id = ? AND owner_id = ? AND "
                                       "role = 'assistant' AND streaming = 1"),
                        {projectId, replyId, me})
                .isNull())
            refuse(caller, QStringLiteral("The job must name your reply placeholder in this project."));
    } else if (name == QLatin1String("project_members")) {
        if (!m.manager())
            refuse(caller, QStringLiteral("Only the project's admins and PM can add people."));
        // Without a workspace nobody shares one with the project: only its creation adds members.
        const QString workspace = m_db.scalar(QStringLiteral("SELECT workspace_id FROM projects WHERE id = ?"), {projectId}).toString();
        // Looks at the person being added; the caller's right was settled by manager() above. An
        // empty workspace role means that person isn't in the workspace.
        if (workspace.isEmpty() || workspaceRole(workspace, row.value("user_id").toString()).isEmpty())
            refuse(caller, QStringLiteral("Only members of the project's workspace can join it."));
        values.insert("roles", checkedRoles(row.value("roles"), caller));
    } else {
        refuse(caller, QStringLiteral("Only the server adds rows to %1.").arg(name));
    }
}

// The order counts: the right to edit, the number and the status apply to each version, while a
// restored one skips the checks of author and approval that follow.
void AccessRules::checkVersionInsert(const QJsonObject &row, const Caller &caller, const Membership &m)
{
    if (!m.editor())
        refuse(caller, QStringLiteral("Only people who can edit this project can write versions."));
    const QString projectId = row.value("project_id").toString();
    const QString fileId = row.value("file_id").toString();
    // A file without versions gives 0, so its first version must be number 1.
    const qint64 highest = m_db.scalar(QStringLiteral("SELECT coalesce(max(v), 0) FROM file_versions WHERE project_id = ? AND file_id = ?"),
                                       {projectId, fileId})
                               .toLongLong();
    // A wrong number is a conflict and not a lack of rights, so it gets its own error with the
    // next number in it: when version 4 is stored already, a second 4 is answered with 5.
    if (row.value("v").toInteger() != highest + 1)
        throw restError(409, QStringLiteral("23505"), QStringLiteral("Someone else saved a version of this file first."),
                        QStringLiteral("The next version is %1.").arg(highest + 1));
    const QString status = row.value("status").toString();
    if (status != QLatin1String("draft") && status != QLatin1String("approved"))
        refuse(caller, QStringLiteral("A version is either a draft or approved."));
    const QString docRole = m_db.scalar(QStringLiteral("SELECT doc_role FROM files WHERE project_id = ? AND id = ?"), {projectId, fileId})
                                .toString();
    // Has to come before the author and approval checks, since undoing a deletion may bring back
    // versions written or approved by other people. The file's own row must be back by then, as
    // its role is compared too.
    if (restoresDeleted(row, docRole, caller.userId))
        return;
    checkAuthor(row.value("author").toString(), caller);
    if (status == QLatin1String("approved") && !m.approves(docRole))
        refuse(caller, QStringLiteral("You can't approve this document."));
}

// Here the name must match one of namesOf() exactly, including case, unlike in ownsStory(). One
// fixed author name is open to each caller.
void AccessRules::checkAuthor(const QString &author, const Caller &caller) const
{
    if (author != QLatin1String("Vantoly") && !namesOf(caller.userId).contains(author))
        refuse(caller, QStringLiteral("A version's author must be you."));
}

// Copies the versions of \a files and of all that lies below them into kept_versions, where
// restoresDeleted() looks for them. It reads the live tables, so it must run before the files are
// deleted.
void AccessRules::keepForUndo(const QList<QJsonObject> &files, const Caller &caller)
{
    // Grouped by project because files are looked up by project and id together.
    QHash<QString, QJsonArray> byProject;
    for (const QJsonObject &file : files)
        byProject[file.value("project_id").toString()].append(file.value("id"));
    const qint64 now = Database::nowMicros();
    const qint64 window = std::chrono::duration_cast<std::chrono::microseconds>(undoWindow).count();
    // Clears out expired copies of all users, so the table is tidied with each deletion.
    m_db.exec(QStringLiteral("DELETE FROM kept_versions WHERE deleted_at < ?"), {now - window});
    // Starts from the ids in a JSON list and goes down through parent_id. UNION drops ids already
    // found, so a folder listed together with its child yields the child once, and the walk ends
    // even if parents form a loop.
    const QString subtree = QStringLiteral("WITH RECURSIVE subtree(id) AS (SELECT value FROM json_each(?) UNION SELECT f.id FROM files f "
                                           "JOIN subtree s ON f.parent_id = s.id WHERE f.project_id = ?) ");
    for (auto it = byProject.cbegin(); it != byProject.cend(); ++it) {
        const QString ids = JsonText::compact(it.value());
        const QString &projectId = it.key();
        // Removes this user's earlier copies of the same files first, so a later deletion doesn't
        // mix with the versions of an older one. The first two binds belong to the subtree, the
        // others to the statement after it.
        m_db.exec(subtree + QStringLiteral("DELETE FROM kept_versions WHERE deleted_by = ? AND project_id = ? AND file_id IN (SELECT id FROM subtree)"),
                  {ids, projectId, caller.userId, projectId});
        m_db.exec(subtree + QStringLiteral("INSERT INTO kept_versions (deleted_by, project_id, file_id, v, doc_role, status, content, "
                                           "note, author, date, built_from, deleted_at) SELECT ?, v.project_id, v.file_id, v.v, "
                                           "f.doc_role, v.status, v.content, v.note, v.author, v.date, v.built_from, ? FROM "
                                           "file_versions v JOIN files f ON f.project_id = v.project_id AND f.id = v.file_id "
                                           "WHERE v.project_id = ? AND v.file_id IN (SELECT id FROM subtree)"),
                  {ids, projectId, caller.userId, now, projectId});
    }
}

// True when this user deleted this very version within the undo window and the new row matches the
// copy in each compared field. One difference is enough to send the row through the usual checks.
bool AccessRules::restoresDeleted(const QJsonObject &row, const QString &docRole, const QString &userId)
{
    const qint64 window = std::chrono::duration_cast<std::chrono::microseconds>(undoWindow).count();
    QSqlQuery kept = m_db.exec(QStringLiteral("SELECT status, content, note, author, date, built_from, doc_role FROM kept_versions "
                                              "WHERE deleted_by = ? AND project_id = ? AND file_id = ? AND v = ? AND deleted_at >= ?"),
                               {userId, row.value("project_id").toString(), row.value("file_id").toString(),
                                row.value("v").toInteger(), Database::nowMicros() - window});
    if (!kept.next())
        return false;
    // The client writes a missing list of sources as [].
    const auto builtFrom = [](const QJsonValue &value) { return value.isArray() ? value.toArray() : QJsonArray(); };
    // NULL in the database and a missing field in the row both read as an empty string, so they
    // agree. The file's role is compared as well, since the right to approve depends on it.
    return kept.value(0).toString() == row.value("status").toString() && kept.value(1).toString() == row.value("content").toString()
        && kept.value(2).toString() == row.value("note").toString() && kept.value(3).toString() == row.value("author").toString()
        && kept.value(4).toString() == row.value("date").toString()
        && QJsonDocument::fromJson(kept.value(5).toByteArray()).array() == builtFrom(row.value("built_from"))
        && kept.value(6).toString() == docRole;
}

// Tries the allowed cases one after another and returns at the first that fits; what falls through
// is refused. The cases are approving a draft, editing a draft, changing the status line of an
// approved story, and changing nothing.
void AccessRules::checkVersionUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                                     const Caller &caller, const Membership &m)
{
    const QString projectId = old.value("project_id").toString();
    const QString fileId = old.value("file_id").toString();
    QSqlQuery file = m_db.exec(QStringLiteral("SELECT doc_role, story FROM files WHERE project_id = ? AND id = ?"), {projectId, fileId});
    // The query stays on its row, as the story column is read further down. The role can be
    // "story" only if the row was found, so that later read is covered.
    const bool fileFound = file.next();
    const QString docRole = fileFound ? file.value(0).toString() : QString();
    const bool wasDraft = old.value("status").toString() == QLatin1String("draft");
    const QString newStatus = updated.value("status").toString();
    if (changed.contains("author"))
        checkAuthor(updated.value("author").toString(), caller);
    // Approving asks for the right to approve this kind of document, not for the right to edit,
    // and other columns may change in the same step.
    if (wasDraft && newStatus == QLatin1String("approved")) {
        if (!m.approves(docRole))
            refuse(caller, QStringLiteral("You can't approve this document."));
        return;
    }
    // Taking the allowed columns away must leave nothing, so a draft's sources, for example, can't
    // change here.
    if (wasDraft && newStatus == QLatin1String("draft")
        && (changed - QSet<QString>{"content", "note", "author", "date"}).isEmpty()) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can change drafts."));
        return;
    }
    // An approved text stays fixed but for the status line, and that just in the latest version of
    // a story.
    if (!wasDraft && changed == QSet<QString>{"content"}) {
        const qint64 latest = m_db.scalar(QStringLiteral("SELECT max(v) FROM file_versions WHERE project_id = ? AND file_id = ?"),
                                          {projectId, fileId})
                                  .toLongLong();
        if (docRole == QLatin1String("story") && old.value("v").toInteger() == latest && m.member
            && isStatusLineEdit(old.value("content").toString(), updated.value("content").toString(), projectId,
                                QJsonDocument::fromJson(file.value(1).toByteArray()).object(), caller, m))
            return;
    }
    // Lets a member write back a version as it is; for anyone else even that is refused.
    if (changed.isEmpty() && m.member)
        return;
    refuse(caller, QStringLiteral("An approved version can't be changed."));
}

// True when the two texts differ at most in the first line that starts with the status mark.
// Editors may write what they like after the mark; the story's owner is held to the stored status
// and a known ending.
bool AccessRules::isStatusLineEdit(const QString &before, const QString &after, const QString &projectId,
                                   const QJsonObject &story, const Caller &caller, const Membership &m) const
{
    const QStringList old = before.split(u'\n');
    const QStringList now = after.split(u'\n');
    const auto line = std::find_if(old.cbegin(), old.cend(), [](const QString &l) { return l.startsWith(statusMark); });
    // Without a status line, or with a line added or removed, it can't be an edit of that line
    // alone. Equal counts also make the comparison by index below valid.
    if (line == old.cend() || old.size() != now.size())
        return false;
    const qsizetype at = line - old.cbegin();
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (i != at && old[i] != now[i])
            return false;
    }
    if (!now[at].startsWith(statusMark))
        return false;
    if (m.editor())
        return true;
    if (!ownsStory(story, caller.userId))
        return false;
    // "**Status:** <label of the story's status>", then the line's old ending or the one the client builds.
    static const QRegularExpression ownersLine(QStringLiteral("^\\*\\*Status:\\*\\* ([A-Za-z0-9]+(?: [A-Za-z0-9]+)*)(.*)$"));
    const QRegularExpressionMatch match = ownersLine.match(now[at]);
    // \a story comes from the file's row, so an owner must save the new status there before
    // writing the line that shows it.
    if (!match.hasMatch() || !labelNames(match.captured(1), story.value("status").toString()))
        return false;
    const QString tail = match.captured(2);
    // The old ending starts at the first separator: "**Status:** Ready · **Owner:** Ann" gives " ·
    // **Owner:** Ann". A line without a separator has an empty ending.
    const qsizetype oldTail = old[at].indexOf(statusSeparator);
    return tail == (oldTail < 0 ? QString() : old[at].mid(oldTail)) || statusLineTails(projectId, story).contains(tail);
}

// Lists the endings accepted for an owner's status line, one for the owner text as stored and one
// for each matching profile name. With the name Ann, 3 points and epic SHOP-2 that is " ·
// **Owner:** Ann · **Points:** 3 · **Epic:** SHOP-2". They are compared as whole strings, so order
// and spacing must equal what the client writes.
QStringList AccessRules::statusLineTails(const QString &projectId, const QJsonObject &story) const
{
    const QString owner = story.value("owner").toString();
    QStringList shown{owner.isEmpty() ? QStringLiteral("Unassigned") : owner};
    if (!owner.isEmpty()) {
        // The owner's name: the person the owner id names, or a member the owner text names.
        QSqlQuery names = m_db.exec(QStringLiteral("SELECT p.name FROM profiles p WHERE p.id = ? OR ((lower(p.name) = lower(?) OR "
                                                   "lower(p.short) = lower(?)) AND EXISTS (SELECT 1 FROM project_members pm "
                                                   "WHERE pm.project_id = ? AND pm.user_id = p.id))"),
                                    {owner, owner, owner, projectId});
        while (names.next())
            shown.append(names.value(0).toString());
    }
    QString fields = statusSeparator + QStringLiteral("**Points:** ") + QString::number(story.value("points").toInteger());
    // An empty epic or release is left out with its label, while points are shown even when they
    // are 0.
    for (const auto &[key, label] : {std::pair{"epic", "Epic"}, std::pair{"release", "Release"}}) {
        const QString value = story.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            fields += statusSeparator + QStringLiteral("**%1:** ").arg(QLatin1String(label)) + value;
    }
    QStringList tails;
    for (const QString &name : std::as_const(shown))
        tails.append(statusSeparator + QStringLiteral("**Owner:** ") + name + fields);
    return tails;
}

// There are two ways through: an editor may change name, parent, body and story, and the story's
// owner may change its status and note. Anything else is refused at the end.
void AccessRules::checkFileUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                                  const Caller &caller, const Membership &m)
{
    const QString projectId = old.value("project_id").toString();
    if (m.editor() && (changed - QSet<QString>{"name", "parent_id", "body", "story"}).isEmpty()) {
        // A null parent needs no check, as it can't lie inside the file's own subtree.
        if (changed.contains("parent_id") && updated.value("parent_id").isString()) {
            // The new parent must be a folder outside the file's own subtree.
            QString ancestor = updated.value("parent_id").toString();
            if (m_db.scalar(QStringLiteral("SELECT type FROM files WHERE project_id = ? AND id = ?"), {projectId, ancestor}).toString()
                != QLatin1String("folder"))
                refuse(caller, QStringLiteral("A file's parent must be a folder of the same project."));
            // Walks up from the new parent; meeting the file itself means it would end up below
            // itself. Moving A into B, where B lies in A, visits B, then A, and is refused. The
            // limit ends the walk should the stored parents form a loop.
            for (int depth = 0; !ancestor.isEmpty() && depth < 1000; ++depth) {
                if (ancestor == old.value("id").toString())
                    refuse(caller, QStringLiteral("A folder can't move into itself."));
                ancestor = m_db.scalar(QStringLiteral("SELECT parent_id FROM files WHERE project_id = ? AND id = ?"), {projectId, ancestor})
                               .toString();
            }
        }
        return;
    }
    if (m.member && !m.roles.isEmpty() && changed == QSet<QString>{"story"}) {
        const QJsonObject before = jsonObjectOf(old.value("story"));
        QJsonObject after = jsonObjectOf(updated.value("story"));
        // Ownership is read from the stored story, so nobody can name themselves owner in the same
        // update.
        if (ownsStory(before, caller.userId)) {
            // With status and note taken out of both, the rest must be equal; any other changed
            // key leads to the refusal.
            QJsonObject comparable = before;
            comparable.remove("status");
            comparable.remove("note");
            after.remove("status");
            after.remove("note");
            if (comparable == after)
                return;
        }
    }
    refuse(caller, QStringLiteral("You can't change this file."));
}

// \a existing is true when the update concerns a record someone else wrote; new records and the
// caller's own pass false. Rights come first, then the shape of the data, then where an upload is
// filed.
void AccessRules::checkRecord(const QJsonObject &row, const Caller &caller, const Membership &m, bool existing)
{
    const QString collection = row.value("collection").toString();
    const QJsonObject data = jsonObjectOf(row.value("data"));
    const QStringList names = namesOf(caller.userId);
    const bool roleHolder = m.member && !m.roles.isEmpty();
    // These four collections are shared work, guarded by role below; activity and comments stay
    // with their writer.
    if (existing && collection != QLatin1String("checklist") && collection != QLatin1String("risk")
        && collection != QLatin1String("test_case") && collection != QLatin1String("upload"))
        refuse(caller, QStringLiteral("You can't change someone else's %1.").arg(collection));
    if (collection == QLatin1String("activity")) {
        // The id inside the data must equal the row's, and any of the caller's names will do,
        // whereas a comment must carry the first of them.
        const QString who = data.value("who").toString();
        if (!roleHolder || data.value("id").toString() != row.value("id").toString()
            || (who != QLatin1String("Vantoly") && !names.contains(who)))
            refuse(caller, QStringLiteral("Activity is written in your own name."));
    } else if (collection == QLatin1String("comment")) {
        if (!roleHolder || names.isEmpty() || data.value("author").toString() != names.first())
            refuse(caller, QStringLiteral("Comments are written in your own name."));
    } else if (collection == QLatin1String("checklist") || collection == QLatin1String("risk")
               || collection == QLatin1String("upload")) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can change that."));
    } else if (collection == QLatin1String("test_case")) {
        // Being an editor doesn't help here; the role must be in the list.
        if (!m.roles.contains("qa"))
            refuse(caller, QStringLiteral("Only QA can change test cases."));
    } else {
        // Cuts the name to 40 characters, as it comes from the request and goes back in the
        // message.
        refuse(caller, QStringLiteral("\"%1\" is not a record collection.").arg(collection.left(40)));
    }
    if (!RecordShapes::fits(collection, data))
        refuse(caller, RecordShapes::needs(collection));
    if (collection == QLatin1String("upload"))
        checkUploadPlace(data, row.value("project_id").toString(), caller);
}

// Refuses just when the node is an existing folder of this project. A missing node, or one that
// isn't found, passes.
void AccessRules::checkUploadPlace(const QJsonObject &data, const QString &projectId, const Caller &caller) const
{
    const QJsonValue node = data.value("nodeId");
    if (node.isString()
        && !m_db.scalar(QStringLiteral("SELECT 1 FROM files WHERE project_id = ? AND id = ? AND type = 'folder'"),
                        {projectId, node.toString()})
                .isNull())
        refuse(caller, QStringLiteral("An upload is filed as a file, not a folder."));
}

// Covers the message itself; membership of the project was checked by checkInsert(). A user's own
// message passes with any content, an assistant's only as an empty placeholder or as a message
// without text that holds nothing but upload cards.
void AccessRules::checkChatInsert(const QJsonObject &row, const Caller &caller)
{
    if (row.value("owner_id").toString() != caller.userId)
        refuse(caller, QStringLiteral("You can only write your own chat messages."));
    const QString role = row.value("role").toString();
    if (role == QLatin1String("user"))
        return;
    if (role != QLatin1String("assistant") || !row.value("text").toString().isEmpty())
        refuse(caller, QStringLiteral("Only the agent writes replies."));
    // Missing, null and [] count as the same, so a client may leave a list out or send it empty.
    const auto empty = [&](const char *key) {
        const QJsonValue v = row.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() || (v.isArray() && v.toArray().isEmpty());
    };
    const bool streaming = row.value("streaming").toBool(false);
    // This is the placeholder that a new agent job must name.
    if (streaming && empty("steps") && empty("blocks") && empty("cards"))
        return;
    if (!streaming && empty("steps") && empty("blocks")) {
        const QJsonArray cards = row.value("cards").toArray();
        // all_of() is true for an empty list, so a finished message without cards passes as well.
        if (std::all_of(cards.begin(), cards.end(),
                        [](const QJsonValue &card) { return card.toObject().value("type").toString() == QLatin1String("upload"); }))
            return;
    }
    refuse(caller, QStringLiteral("Only the agent writes replies."));
}

// Judges the row as stored, before the change, and answers false without throwing. It says nothing
// about which columns may change; that is checkUpdate()'s part.
bool AccessRules::mayUpdate(const Table &table, const QJsonObject &old, const Caller &caller)
{
    const WriteRule *rule = writeRule(table.name);
    return caller.isUser() && rule && rule->update && holds(*rule->update, *this, old, caller.userId);
}

// Counts on mayUpdate() having passed for \a old, as several branches don't ask again whether the
// caller has a right to the row. It may rewrite name, facts, roles and written_by in \a values.
void AccessRules::checkUpdate(const Table &table, const QJsonObject &old, const QJsonObject &updated, SqlRow &values,
                              const Caller &caller)
{
    const QString me = caller.userId;
    const QString &name = table.name;
    const QSet<QString> changed = changedColumns(old, updated, values);
    // The key is checked first, because the rights were judged by the old key and the branches
    // below look things up by it.
    for (const QString &key : table.primaryKey) {
        if (changed.contains(key))
            refuse(caller, QStringLiteral("A row's key can't change."));
    }
    if (const WriteRule *rule = writeRule(name); rule && !rule->updatable.isEmpty() && !(changed - rule->updatable).isEmpty())
        refuse(caller, rule->notUpdatable);
    if (name == QLatin1String("profiles")) {
        if (changed.contains("avatar_path") && !isKeyUnder(updated.value("avatar_path"), old.value("id").toString()))
            refuse(caller, QStringLiteral("Your photo must be stored under your own id."));
    } else if (name == QLatin1String("workspaces")) {
        const QString id = old.value("id").toString();
        if (changed.contains("name")) {
            // Trims before checking and stores the trimmed form, so the name that was checked is
            // the one that is kept.
            const QString trimmed = updated.value("name").toString().trimmed();
            if (!isName(trimmed))
                refuse(caller, QStringLiteral("A workspace name has 1 to %1 characters.").arg(maxName));
            if (const std::optional<QString> refusal = nameCharacterRefusal(trimmed, QStringLiteral("workspace")))
                refuse(caller, *refusal);
            values.insert("name", trimmed);
        }
        if (changed.contains("logo_path") && !isKeyUnder(updated.value("logo_path"), id))
            refuse(caller, QStringLiteral("The logo must be stored under the workspace."));
        if (changed.contains("allowed_domain") && !updated.value("allowed_domain").isNull()) {
            const QString domain = updated.value("allowed_domain").toString().toLower();
            if (Values::isPublicWebmail(domain) || domain != caller.email.section(u'@', 1).toLower())
                refuse(caller, QStringLiteral("Only your own company's domain can be allowed."));
        }
    } else if (name == QLatin1String("workspace_members")) {
        const QString role = updated.value("role").toString();
        if (role != QLatin1String("admin") && role != QLatin1String("member"))
            refuse(caller, QStringLiteral("A workspace role is admin or member."));
        // Counts before the change is stored, so 1 means that this row is the last admin.
        if (old.value("role").toString() == QLatin1String("admin") && role != QLatin1String("admin")
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM workspace_members WHERE workspace_id = ? AND role = 'admin'"),
                           {old.value("workspace_id").toString()})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A workspace needs at least one admin."));
    } else if (name == QLatin1String("projects")) {
        const QString id = old.value("id").toString();
        // mayUpdate() asked for membership alone, so each setting needs its own right here:
        // editors for name and description, managers for the logo, planners for the facts.
        const Membership m = membership(id, me);
        if ((changed.contains("name") || changed.contains("description")) && !m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can rename it."));
        if (changed.contains("name") && !isName(updated.value("name").toString()))
            refuse(caller, QStringLiteral("A project name has 1 to %1 characters.").arg(maxName));
        if (changed.contains("name"))
            if (const std::optional<QString> refusal = nameCharacterRefusal(updated.value("name").toString(), QStringLiteral("project")))
                refuse(caller, *refusal);
        if (changed.contains("description") && !isDescription(updated.value("description").toString()))
            refuse(caller, QStringLiteral("A project description has at most %1 characters.").arg(maxDescription));
        if (changed.contains("logo_path") && !m.manager())
            refuse(caller, QStringLiteral("Only the project's admins and PM can change its logo."));
        if (changed.contains("logo_path") && !isKeyUnder(updated.value("logo_path"), id))
            refuse(caller, QStringLiteral("The logo must be stored under the project."));
        if (changed.contains("facts")) {
            if (!m.planner())
                refuse(caller, QStringLiteral("Only planners can change sprints and releases."));
            // Planners own sprints, sprint and releases; every other key keeps its stored value.
            QJsonObject facts = jsonObjectOf(old.value("facts"));
            const QJsonObject written = jsonObjectOf(updated.value("facts"));
            const QJsonValue sprints = written.value("sprints");
            // An unchanged list isn't checked again, so a stored list that breaks a rule doesn't
            // keep planners from changing releases.
            const std::optional<QString> problem = sprints == facts.value("sprints") ? std::nullopt : sprintsProblem(sprints);
            if (problem)
                refuse(caller, *problem);
            // Leaving out one of the three keys removes it. With sprints and team stored and just
            // releases written, the result holds releases and team.
            for (const char *key : {"sprints", "sprint", "releases"}) {
                if (written.contains(QLatin1String(key)))
                    facts.insert(QLatin1String(key), written.value(QLatin1String(key)));
                else
                    facts.remove(QLatin1String(key));
            }
            values.insert("facts", QString::fromUtf8(QJsonDocument(facts).toJson(QJsonDocument::Compact)));
        }
    } else if (name == QLatin1String("project_members")) {
        // Goes by what is written and not by what changed, so roles sent back unchanged are stored
        // in the normal form too.
        if (values.contains("roles"))
            values.insert("roles", checkedRoles(updated.value("roles"), caller));
        if (old.value("is_admin").toBool() && !updated.value("is_admin").toBool()
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM project_members WHERE project_id = ? AND is_admin = 1"),
                           {old.value("project_id").toString()})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A project needs at least one admin."));
    } else if (name == QLatin1String("files")) {
        checkFileUpdate(old, updated, changed, caller, membership(old.value("project_id").toString(), me));
    } else if (name == QLatin1String("file_versions")) {
        checkVersionUpdate(old, updated, changed, caller, membership(old.value("project_id").toString(), me));
    } else if (name == QLatin1String("project_records")) {
        // Whoever writes last becomes the record's writer, so this compares with the previous one
        // and must come before the column is overwritten.
        const bool someoneElse = old.value("written_by").toString() != me;
        checkRecord(updated, caller, membership(old.value("project_id").toString(), me), someoneElse);
        values.insert("written_by", me);
    } else if (name == QLatin1String("chat_reads")) {
        // A missing or non-numeric count gives -1 and is refused, unlike on insert, where it
        // counts as 0.
        if (updated.value("unread").toInt(-1) != 0)
            refuse(caller, QStringLiteral("You can only mark your own chat as read."));
    } else if (name == QLatin1String("project_connectors")) {
        // A connector without an owner is shared by the project and needs a manager; for one with
        // an owner, mayUpdate() has made sure it is the caller's.
        if (old.value("owner_id").isNull() && !membership(old.value("project_id").toString(), me).manager())
            refuse(caller, QStringLiteral("Only the project's admins and PM can switch syncing."));
    } else {
        refuse(caller, QStringLiteral("Only the server changes %1.").arg(name));
    }
}

// Answers false when the caller has no right to the row, and throws with a reason when the right
// is there but the deletion would leave a workspace or project without an admin.
bool AccessRules::mayDelete(const Table &table, const QJsonObject &old, const Caller &caller)
{
    if (!caller.isUser())
        return false;
    const QString me = caller.userId;
    const QString &name = table.name;
    if (name == QLatin1String("workspace_members")) {
        const QString workspace = old.value("workspace_id").toString();
        // Admins may remove anyone, and other members just themselves, which is how they leave.
        if (workspaceRole(workspace, me) != QLatin1String("admin") && old.value("user_id").toString() != me)
            return false;
        if (old.value("role").toString() == QLatin1String("admin")
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM workspace_members WHERE workspace_id = ? AND role = 'admin'"), {workspace})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A workspace needs at least one admin."));
        // Applies to admins and plain members of the workspace alike, since either can be the sole
        // admin of one of its projects.
        if (const std::optional<QString> project = projectLeftWithoutAdmin(workspace, old.value("user_id").toString()))
            refuse(caller, QStringLiteral("\"%1\" needs another admin first.").arg(project->left(60)));
        return true;
    }
    // Rows without a project_id give an empty id here, which is harmless for workspace_invites, as
    // that table is decided by its rule below.
    const Membership m = membership(old.value("project_id").toString(), me);
    if (name == QLatin1String("project_members")) {
        if (!m.manager())
            return false;
        if (old.value("is_admin").toBool()
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM project_members WHERE project_id = ? AND is_admin = 1"),
                           {old.value("project_id").toString()})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A project needs at least one admin."));
        return true;
    }
    if (name == QLatin1String("files"))
        return m.editor();
    const WriteRule *rule = writeRule(name);
    // In writeRule() just workspace_invites has a delete condition, so tables that reach this line
    // without one answer false.
    return rule && rule->remove && holds(*rule->remove, *this, old, me);
}

// Finds a project of the workspace where this user is an admin and nobody else is. One is enough
// for the message, so the first by name is returned; none means the user can go.
std::optional<QString> AccessRules::projectLeftWithoutAdmin(const QString &workspaceId, const QString &userId) const
{
    const QVariant name = m_db.scalar(
        QStringLiteral("SELECT p.name FROM projects p JOIN project_members pm ON pm.project_id = p.id WHERE p.workspace_id = ? "
                       "AND pm.user_id = ? AND pm.is_admin = 1 AND NOT EXISTS (SELECT 1 FROM project_members o WHERE "
                       "o.project_id = p.id AND o.is_admin = 1 AND o.user_id <> pm.user_id) ORDER BY p.name LIMIT 1"),
        {workspaceId, userId});
    if (name.isNull())
        return std::nullopt;
    return name.toString();
}

} // namespace Server
