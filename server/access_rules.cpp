/*
 * Decides, table by table, what a signed-in caller may read, add, change and delete. Reading is an
 * SQL condition per table, which mayRead() also runs against a single row held as JSON. Writing
 * goes by the caller's roles, looked up in the database during the check, and a refusal leaves as
 * an exception through refuse(). For an update, mayUpdate() comes first and judges the row, then
 * checkUpdate() judges the columns and relies on the first for sign-in and basic membership. The
 * insert and update checks can also alter the values about to be stored.
 */
#include "access_rules.h"

#include "values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Server {

namespace {

// {t} stands for the alias of the table being read and is filled in by readCondition(). Each ?
// receives the caller's id, so a rule can't use a placeholder for anything else.
const QString isMember = QStringLiteral(
    "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = {t}.project_id AND pm.user_id = ?)");
const QString isWorkspaceMember = QStringLiteral(
    "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.workspace_id AND wm.user_id = ?)");

// A table without an entry here can't be read by anyone. The number of placeholders may differ:
// profiles has three, for the caller's own row, a shared workspace and a shared project.
const QHash<QString, QString> &readRules()
{
    static const QHash<QString, QString> rules{
        {"profiles", "{t}.id = ? OR EXISTS (SELECT 1 FROM workspace_members a JOIN workspace_members b ON "
                     "a.workspace_id = b.workspace_id WHERE a.user_id = ? AND b.user_id = {t}.id) OR EXISTS (SELECT 1 "
                     "FROM project_members a JOIN project_members b ON a.project_id = b.project_id WHERE a.user_id = ? "
                     "AND b.user_id = {t}.id)"},
        {"workspaces", "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.id AND wm.user_id = ?)"},
        {"workspace_members", isWorkspaceMember},
        {"workspace_invites", "EXISTS (SELECT 1 FROM workspace_members wm WHERE wm.workspace_id = {t}.workspace_id "
                              "AND wm.user_id = ? AND wm.role = 'admin')"},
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


// Looks only at the columns being written. One written with the value it already has doesn't count
// as changed, so sending it along breaks no column rule.
QSet<QString> changedColumns(const QJsonObject &old, const QJsonObject &updated, const SqlRow &values)
{
    QSet<QString> changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (old.value(it.key()) != updated.value(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

// Takes a JSON column either as an object or as its text. Anything else, text that doesn't parse
// included, gives an empty object.
QJsonObject jsonObjectOf(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

// The text with its first "**Status:**" line removed, or a null string when it has none.
QString withoutStatusLine(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The marker may stand anywhere in the line, and the whole line goes. A text of three
        // lines "a", "**Status:** done" and "b" becomes the two lines "a" and "b".
        if (lines[i].contains(QLatin1String("**Status:**"))) {
            lines.removeAt(i);
            return lines.join(u'\n');
        }
    }
    return {};
}

} // namespace

// This is also the full list of roles a member row may hold: a new role has to be added here
// before checkInsert() and checkUpdate() accept it.
const QStringList &AccessRules::roleOrder()
{
    static const QStringList roles{"po", "pm", "ba", "designer", "tech-lead", "developer", "qa", "devops", "stakeholder"};
    return roles;
}

AccessRules::AccessRules(Database &db)
    : m_db(db)
{
}

// Never returns, so the checks call it as a plain statement and the code after it can take the
// tested condition as met. 42501 is PostgreSQL's code for insufficient privilege.
void AccessRules::refuse(const Caller &caller, const QString &message)
{
    throw restError(caller.isUser() ? 403 : 401, QStringLiteral("42501"), message);
}

// One role other than stakeholder is enough: ["stakeholder", "qa"] can edit, ["stakeholder"]
// can't. An empty list can't either, even for an admin.
bool AccessRules::Membership::editor() const
{
    return std::any_of(roles.begin(), roles.end(), [](const QString &r) { return r != QLatin1String("stakeholder"); });
}

bool AccessRules::Membership::planner() const
{
    return roles.contains("po") || roles.contains("pm") || roles.contains("tech-lead");
}

// The one role test in which admin rights count; the others go by the roles alone.
bool AccessRules::Membership::manager() const
{
    return admin || roles.contains("pm");
}

bool AccessRules::Membership::approves(const QString &docRole) const
{
    if (docRole == QLatin1String("brief") || docRole == QLatin1String("prd") || docRole == QLatin1String("story")
        || docRole == QLatin1String("epics"))
        return roles.contains("po");
    if (docRole == QLatin1String("ux"))
        return roles.contains("po") || roles.contains("designer");
    if (docRole == QLatin1String("architecture") || docRole == QLatin1String("readiness"))
        return roles.contains("tech-lead");
    // Any editor can approve a document of another kind, or one whose file has no doc_role.
    return editor();
}

AccessRules::Membership AccessRules::membership(const QString &projectId, const QString &userId) const
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT roles, is_admin FROM project_members WHERE project_id = ? AND user_id = ?"),
                                {projectId, userId});
    Membership m;
    // Without a row the defaults stay: no member, no admin, no roles. Every role test then fails,
    // so callers that ask for a role needn't ask for membership too.
    if (!query.next())
        return m;
    m.member = true;
    m.admin = query.value(1).toBool();
    // The column holds a JSON list. Text that isn't one gives no roles instead of an error.
    for (const QJsonValue &role : QJsonDocument::fromJson(query.value(0).toByteArray()).array())
        m.roles.append(role.toString());
    return m;
}

// An empty result means the person isn't in the workspace, which is how checkInsert() tells
// outsiders from members.
QString AccessRules::workspaceRole(const QString &workspaceId, const QString &userId) const
{
    return m_db.scalar(QStringLiteral("SELECT role FROM workspace_members WHERE workspace_id = ? AND user_id = ?"),
                       {workspaceId, userId})
        .toString();
}

QStringList AccessRules::namesOf(const QString &userId) const
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT name, short FROM profiles WHERE id = ?"), {userId});
    QStringList names;
    if (query.next()) {
        const QString name = query.value(0).toString();
        // The text before the first space is taken as the first name: "First Last" with the short
        // name "FL" gives "First Last", "FL" and "First". The order matters, because checkRecord()
        // accepts only the first entry as a comment's author.
        names << name << query.value(1).toString() << name.section(u' ', 0, 0);
    }
    // Drops blank entries, so an empty author can't match an empty short name. Without a profile
    // the list is empty and matches nobody.
    names.removeAll(QString());
    return names;
}

SqlPart AccessRules::readCondition(const Table &table, const QString &alias, const Caller &caller) const
{
    const QString rule = readRules().value(table.name);
    // "0" is false for every row, so an anonymous caller or a table without a rule gets no rows
    // instead of an error.
    if (!caller.isUser() || rule.isEmpty())
        return {QStringLiteral("0"), {}};
    // The profiles rule joins its parts with OR, so whoever adds further conditions to this text
    // has to put brackets around it.
    SqlPart part{QString(rule).replace(QLatin1String("{t}"), alias), {}};
    // Adds the caller's id once for each placeholder: three times for profiles, twice for
    // chat_messages, once for files.
    for (qsizetype i = 0; i < part.sql.count(u'?'); ++i)
        part.binds.append(caller.userId);
    return part;
}

// Turns the row's values into a one-row subquery named r and runs the table's read rule on it as
// if r were the table. The row itself needn't exist any more, but memberships are looked up as
// they stand now.
bool AccessRules::mayRead(const Table &table, const QJsonObject &row, const Caller &caller) const
{
    QStringList columns;
    QVariantList binds;
    for (const Column &column : table.columns) {
        columns.append(QStringLiteral("? AS \"%1\"").arg(column.name));
        const QJsonValue value = row.value(column.name);
        if (value.isUndefined() || value.isNull()) {
            binds.append(QVariant());
            continue;
        }
        // The value is wrapped in a list to be serialised, and the outer brackets are then cut
        // off: the text abc becomes ["abc"] and then "abc", quotes kept.
        const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        try {
            binds.append(Values::fromJson(table, column, list.mid(1, list.size() - 2)));
        } catch (const HttpError &) {
            // A row with a value its column can't take can't be judged, so it counts as not
            // readable.
            return false;
        }
    }
    const SqlPart condition = readCondition(table, QStringLiteral("r"), caller);
    // Binds go by position. The placeholders of the column list come before those of the WHERE
    // part, so their values must come first as well.
    binds.append(condition.binds);
    return !m_db.scalar(QStringLiteral("SELECT 1 FROM (SELECT %1) r WHERE %2").arg(columns.join(u','), condition.sql), binds)
                .isNull();
}

// The owner field may hold a user id or a name. An id must match exactly; a name is compared
// without regard to case with each entry of namesOf(). A story with an empty owner belongs to
// nobody.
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

// Returning means the row may be added; every refusal throws. A table without a branch of its own
// ends in the last one and is refused.
void AccessRules::checkInsert(const Table &table, const QJsonObject &row, SqlRow &values, const Caller &caller,
                              WriteState &state)
{
    if (!caller.isUser())
        refuse(caller, QStringLiteral("Sign in to change anything."));
    const QString me = caller.userId;
    const QString projectId = row.value("project_id").toString();
    // A table without a project_id column gets an empty membership, with no query made.
    const Membership m = table.column("project_id") ? membership(projectId, me) : Membership();
    const QString &name = table.name;
    if (name == QLatin1String("files")) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can add files."));
        // A file without a parent sits at the top and needs no check. The lookup includes the
        // project, so a folder of another project isn't found and is refused like a missing one.
        const QJsonValue parent = row.value("parent_id");
        if (parent.isString()
            && m_db.scalar(QStringLiteral("SELECT type FROM files WHERE project_id = ? AND id = ?"), {projectId, parent.toString()})
                   .toString() != QLatin1String("folder"))
            refuse(caller, QStringLiteral("A file's parent must be a folder of the same project."));
    } else if (name == QLatin1String("file_versions")) {
        checkVersionInsert(row, caller, m, state);
    } else if (name == QLatin1String("project_records")) {
        checkRecord(row, caller, m, false);
        // Replaces whatever the client sent. checkUpdate() later compares this column with the
        // caller to tell their own records from other people's.
        values.insert("written_by", me);
    } else if (name == QLatin1String("chat_messages")) {
        if (!m.member)
            refuse(caller, QStringLiteral("Only members of this project can chat in it."));
        checkChatInsert(row, caller);
    } else if (name == QLatin1String("chat_reads")) {
        // A missing unread count passes as 0.
        if (!m.member || row.value("user_id").toString() != me || row.value("unread").toInt(0) != 0)
            refuse(caller, QStringLiteral("You can only mark your own chat as read."));
    } else if (name == QLatin1String("agent_jobs")) {
        if (!m.member || row.value("requested_by").toString() != me)
            refuse(caller, QStringLiteral("You can only ask the agent for yourself, in your own projects."));
        if (row.contains("status") && row.value("status").toString() != QLatin1String("queued"))
            refuse(caller, QStringLiteral("A new job must be queued."));
        // A missing kind counts as chat, which any member may ask for. A draft needs an editor,
        // and other kinds are refused.
        const QString kind = row.value("kind").toString(QStringLiteral("chat"));
        if (kind != QLatin1String("chat") && !(kind == QLatin1String("draft") && m.editor()))
            refuse(caller, QStringLiteral("Only people who can edit this project can ask for drafts."));
        const QString replyId = row.value("input").toObject().value("replyMessageId").toString();
        // The placeholder has to be stored before its job: an assistant message of the caller's
        // own, in this project and still streaming, as checkChatInsert() lets them add it.
        if (m_db.scalar(QStringLiteral("SELECT 1 FROM chat_messages WHERE project_id = ? AND id = ? AND owner_id = ? AND "
                                       "role = 'assistant' AND streaming = 1"),
                        {projectId, replyId, me})
                .isNull())
            refuse(caller, QStringLiteral("The job must name your reply placeholder in this project."));
    } else if (name == QLatin1String("project_members")) {
        if (!m.manager())
            refuse(caller, QStringLiteral("Only the project's admins and PM can add people."));
        const QString workspace = m_db.scalar(QStringLiteral("SELECT workspace_id FROM projects WHERE id = ?"), {projectId}).toString();
        // This is about the person being added, not the caller, whose right was settled by
        // manager() above.
        if (!workspace.isEmpty() && workspaceRole(workspace, row.value("user_id").toString()).isEmpty())
            refuse(caller, QStringLiteral("Only members of the workspace can join its projects."));
        for (const QJsonValue &role : row.value("roles").toArray()) {
            if (!roleOrder().contains(role.toString()))
                refuse(caller, QStringLiteral("\"%1\" is not a project role.").arg(role.toString().left(40)));
        }
    } else {
        refuse(caller, QStringLiteral("Only the server adds rows to %1.").arg(name));
    }
}

void AccessRules::checkVersionInsert(const QJsonObject &row, const Caller &caller, const Membership &m, WriteState &state)
{
    if (!m.editor())
        refuse(caller, QStringLiteral("Only people who can edit this project can write versions."));
    const QString projectId = row.value("project_id").toString();
    const QString fileId = row.value("file_id").toString();
    const QString fileKey = projectId + u'/' + fileId;
    // Gives 0 for a file without versions, so its first version must be number 1.
    const qint64 highest = m_db.scalar(QStringLiteral("SELECT coalesce(max(v), 0) FROM file_versions WHERE project_id = ? AND file_id = ?"),
                                       {projectId, fileId})
                               .toLongLong();
    // Noted only when the file is first met under this state. Once version 1 is stored the highest
    // is 1, and asking again would make a file that began empty look as if it had versions before.
    if (!state.fileHadVersions.contains(fileKey))
        state.fileHadVersions.insert(fileKey, highest > 0);
    // With 3 stored, only 4 is accepted. If two people both start from 3 and send 4, the second
    // finds 4 stored and gets the 409 with 5 as the next number. 23505 is PostgreSQL's code for a
    // unique violation.
    if (row.value("v").toInteger() != highest + 1)
        throw restError(409, QStringLiteral("23505"), QStringLiteral("Someone else saved a version of this file first."),
                        QStringLiteral("The next version is %1.").arg(highest + 1));
    const QString status = row.value("status").toString();
    if (status != QLatin1String("draft") && status != QLatin1String("approved"))
        refuse(caller, QStringLiteral("A version is either a draft or approved."));
    // A further version is judged as if a draft were being changed into it, which applies the same
    // approval and author rules as an update. The author counts as changed each time, the status
    // only when the new version is approved.
    if (state.fileHadVersions.value(fileKey))
        return checkVersionUpdate({{"status", "draft"}, {"file_id", fileId}, {"project_id", projectId}},
                                  row, status == QLatin1String("approved") ? QSet<QString>{"status", "author"} : QSet<QString>{"author"},
                                  caller, m);
}

// Four kinds of change pass: approving a draft, editing a draft, changing the status line of an
// approved story, and changing nothing. The rest ends in the refusal at the bottom, turning an
// approved version back into a draft included.
void AccessRules::checkVersionUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                                     const Caller &caller, const Membership &m)
{
    const QString projectId = old.value("project_id").toString();
    const QString fileId = old.value("file_id").toString();
    QSqlQuery file = m_db.exec(QStringLiteral("SELECT doc_role, story FROM files WHERE project_id = ? AND id = ?"), {projectId, fileId});
    const bool fileFound = file.next();
    const QString docRole = fileFound ? file.value(0).toString() : QString();
    const bool wasDraft = old.value("status").toString() == QLatin1String("draft");
    const QString newStatus = updated.value("status").toString();
    if (changed.contains("author")) {
        // The name must match exactly, case included, unlike in ownsStory(). One fixed name is
        // accepted from everyone.
        const QString author = updated.value("author").toString();
        if (author != QLatin1String("Vantoly") && !namesOf(caller.userId).contains(author))
            refuse(caller, QStringLiteral("A version's author must be you."));
    }
    if (wasDraft && newStatus == QLatin1String("approved")) {
        // The document's kind comes from the stored file row, not from the version being written,
        // so the request can't pick an easier approval rule.
        if (!m.approves(docRole))
            refuse(caller, QStringLiteral("You can't approve this document."));
        return;
    }
    // The difference leaves the columns outside these four: changing content and note leaves none
    // and goes on, changing content and v leaves v and doesn't.
    if (wasDraft && newStatus == QLatin1String("draft")
        && (changed - QSet<QString>{"content", "note", "author", "date"}).isEmpty()) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can change drafts."));
        return;
    }
    // An approved text stays open in one place only, the status line, and only in the latest
    // version of a story. Editors may change it, and so may the story's owner without an editing
    // role.
    if (!wasDraft && changed == QSet<QString>{"content"}) {
        const qint64 latest = m_db.scalar(QStringLiteral("SELECT max(v) FROM file_versions WHERE project_id = ? AND file_id = ?"),
                                          {projectId, fileId})
                                  .toLongLong();
        const QString before = withoutStatusLine(old.value("content").toString());
        // Without the null test, two texts that both lack a status line would compare equal, and
        // any rewrite of such a text would pass.
        const bool onlyStatusLine = !before.isNull() && before == withoutStatusLine(updated.value("content").toString());
        const bool allowed = m.editor() || ownsStory(QJsonDocument::fromJson(file.value(1).toByteArray()).object(), caller.userId);
        if (docRole == QLatin1String("story") && old.value("v").toInteger() == latest && onlyStatusLine && allowed && m.member)
            return;
    }
    // Writing a row back as it was is no change, so a member may do it even to an approved
    // version.
    if (changed.isEmpty() && m.member)
        return;
    refuse(caller, QStringLiteral("An approved version can't be changed."));
}

void AccessRules::checkFileUpdate(const QJsonObject &old, const QJsonObject &updated, const QSet<QString> &changed,
                                  const Caller &caller, const Membership &m)
{
    const QString projectId = old.value("project_id").toString();
    // Editors may change these four columns in any mix; one more column among them leads to the
    // refusal below.
    if (m.editor() && (changed - QSet<QString>{"name", "parent_id", "body", "story"}).isEmpty()) {
        if (changed.contains("parent_id") && updated.value("parent_id").isString()) {
            // The new parent must be a folder outside the file's own subtree.
            QString ancestor = updated.value("parent_id").toString();
            if (m_db.scalar(QStringLiteral("SELECT type FROM files WHERE project_id = ? AND id = ?"), {projectId, ancestor}).toString()
                != QLatin1String("folder"))
                refuse(caller, QStringLiteral("A file's parent must be a folder of the same project."));
            // Climbs from the new parent to the top. If A holds B and B holds C, moving A under C
            // visits C, B and then A, and is refused; otherwise the three would form a ring cut
            // off from the top. The depth limit ends the climb even if stored parents already form
            // a ring.
            for (int depth = 0; !ancestor.isEmpty() && depth < 1000; ++depth) {
                if (ancestor == old.value("id").toString())
                    refuse(caller, QStringLiteral("A folder can't move into itself."));
                ancestor = m_db.scalar(QStringLiteral("SELECT parent_id FROM files WHERE project_id = ? AND id = ?"), {projectId, ancestor})
                               .toString();
            }
        }
        return;
    }
    // An editor changing only the story has returned above, so this serves people whose sole role
    // is stakeholder and who own the story.
    if (m.member && !m.roles.isEmpty() && changed == QSet<QString>{"story"}) {
        const QJsonObject before = jsonObjectOf(old.value("story"));
        QJsonObject after = jsonObjectOf(updated.value("story"));
        // Ownership is read from the stored story, so nobody can gain it by writing themselves in
        // as owner in the same update.
        if (ownsStory(before, caller.userId)) {
            // With status and note taken out of both sides, the rest must be equal. An owner can
            // therefore change those two and nothing else, the owner field included.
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

// Used for new records and for updates. existing is true only when the stored record was last
// written by someone else; a new record, or an update of the caller's own, passes false.
void AccessRules::checkRecord(const QJsonObject &row, const Caller &caller, const Membership &m, bool existing)
{
    const QString collection = row.value("collection").toString();
    const QJsonObject data = jsonObjectOf(row.value("data"));
    const QStringList names = namesOf(caller.userId);
    const bool roleHolder = m.member && !m.roles.isEmpty();
    // These four collections are shared work, open to whoever holds the right role. Activity lines
    // and comments can be changed only by the person who wrote them.
    if (existing && collection != QLatin1String("checklist") && collection != QLatin1String("risk")
        && collection != QLatin1String("test_case") && collection != QLatin1String("upload"))
        refuse(caller, QStringLiteral("You can't change someone else's %1.").arg(collection));
    if (collection == QLatin1String("activity")) {
        // The id inside the data has to repeat the row's id, so the two can't name different
        // entries. Any of the caller's names will do here.
        const QString who = data.value("who").toString();
        if (!roleHolder || data.value("id").toString() != row.value("id").toString()
            || (who != QLatin1String("Vantoly") && !names.contains(who)))
            refuse(caller, QStringLiteral("Activity is written in your own name."));
    } else if (collection == QLatin1String("comment")) {
        // Stricter than activity: only the first of the caller's names is accepted. The isEmpty()
        // test must come before first(), which needs a list that isn't empty.
        if (!roleHolder || names.isEmpty() || data.value("author").toString() != names.first())
            refuse(caller, QStringLiteral("Comments are written in your own name."));
    } else if (collection == QLatin1String("checklist") || collection == QLatin1String("risk")
               || collection == QLatin1String("upload")) {
        if (!m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can change that."));
    } else if (collection == QLatin1String("test_case")) {
        if (!m.roles.contains("qa"))
            refuse(caller, QStringLiteral("Only QA can change test cases."));
    } else {
        refuse(caller, QStringLiteral("\"%1\" is not a record collection.").arg(collection.left(40)));
    }
}

// Lets a person write their own messages freely, but an assistant message only in two forms
// without text: an empty placeholder still streaming, or a finished one that carries nothing but
// upload cards.
void AccessRules::checkChatInsert(const QJsonObject &row, const Caller &caller)
{
    if (row.value("owner_id").toString() != caller.userId)
        refuse(caller, QStringLiteral("You can only write your own chat messages."));
    const QString role = row.value("role").toString();
    if (role == QLatin1String("user"))
        return;
    if (role != QLatin1String("assistant") || !row.value("text").toString().isEmpty())
        refuse(caller, QStringLiteral("Only the agent writes replies."));
    // A missing field, null and an empty list all count as empty; any other value doesn't.
    const auto empty = [&](const char *key) {
        const QJsonValue v = row.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() || (v.isArray() && v.toArray().isEmpty());
    };
    const bool streaming = row.value("streaming").toBool(false);
    if (streaming && empty("steps") && empty("blocks") && empty("cards"))
        return;
    if (!streaming && empty("steps") && empty("blocks")) {
        const QJsonArray cards = row.value("cards").toArray();
        // A message without cards passes too, because all_of holds for an empty list. One card of
        // another type is enough for a refusal.
        if (std::all_of(cards.begin(), cards.end(),
                        [](const QJsonValue &card) { return card.toObject().value("type").toString() == QLatin1String("upload"); }))
            return;
    }
    refuse(caller, QStringLiteral("Only the agent writes replies."));
}

// Judges the row as stored, so the new values can't influence whose rights are looked up. It asks
// only for the least right a table needs; checkUpdate() then narrows it by column. Tables not
// named here return false.
bool AccessRules::mayUpdate(const Table &table, const QJsonObject &old, const Caller &caller)
{
    if (!caller.isUser())
        return false;
    const QString me = caller.userId;
    const QString &name = table.name;
    if (name == QLatin1String("profiles"))
        return old.value("id").toString() == me;
    if (name == QLatin1String("workspaces"))
        return workspaceRole(old.value("id").toString(), me) == QLatin1String("admin");
    if (name == QLatin1String("workspace_members"))
        return workspaceRole(old.value("workspace_id").toString(), me) == QLatin1String("admin");
    if (name == QLatin1String("chat_reads"))
        return old.value("user_id").toString() == me;
    // A project row carries its own key in id and has no use for the project_id lookup below, so
    // it has to be handled before that.
    if (name == QLatin1String("projects"))
        return membership(old.value("id").toString(), me).member;
    const Membership m = membership(old.value("project_id").toString(), me);
    if (name == QLatin1String("project_members"))
        return m.manager();
    if (name == QLatin1String("files") || name == QLatin1String("project_records"))
        return m.member && !m.roles.isEmpty();
    if (name == QLatin1String("file_versions"))
        return m.member;
    // A connector without an owner is shared by the project. Any member gets past this point with
    // it, and checkUpdate() then asks for a manager.
    if (name == QLatin1String("project_connectors"))
        return m.member && (old.value("owner_id").isNull() || old.value("owner_id").toString() == me);
    return false;
}

// Expects mayUpdate() to have said yes: it has no sign-in test, and branches such as profiles
// don't ask again whose row it is.
void AccessRules::checkUpdate(const Table &table, const QJsonObject &old, const QJsonObject &updated, SqlRow &values,
                              const Caller &caller)
{
    const QString me = caller.userId;
    const QString &name = table.name;
    const QSet<QString> changed = changedColumns(old, updated, values);
    // Comes before the table rules, because they look up rights through the old row's ids.
    for (const QString &key : table.primaryKey) {
        if (changed.contains(key))
            refuse(caller, QStringLiteral("A row's key can't change."));
    }
    // Refuses as soon as one changed column lies outside the allowed set; a column sent with its
    // old value does no harm.
    const auto only = [&](const QSet<QString> &allowed, const QString &message) {
        if (!(changed - allowed).isEmpty())
            refuse(caller, message);
    };
    if (name == QLatin1String("profiles")) {
        only({"avatar_path"}, QStringLiteral("Only your photo can be changed here."));
    } else if (name == QLatin1String("workspaces")) {
        only({"name", "logo_path", "allowed_domain"}, QStringLiteral("That workspace setting can't be changed."));
        const QString id = old.value("id").toString();
        if (changed.contains("name")) {
            const QString trimmed = updated.value("name").toString().trimmed();
            if (trimmed.isEmpty() || trimmed.size() > 60)
                refuse(caller, QStringLiteral("A workspace name has 1 to 60 characters."));
            // Stores the trimmed name, which is the one whose length was checked.
            values.insert("name", trimmed);
        }
        // The slash is part of the prefix, so that the workspace w1 can't claim a path under w10/.
        // Null removes the logo and needs no check.
        if (changed.contains("logo_path") && updated.value("logo_path").isString()
            && !updated.value("logo_path").toString().startsWith(id + u'/'))
            refuse(caller, QStringLiteral("The logo must be stored under the workspace."));
        // Null clears the domain. A new one must equal the part of the caller's email after the @,
        // compared in lower case, and must not belong to a public webmail service.
        if (changed.contains("allowed_domain") && !updated.value("allowed_domain").isNull()) {
            const QString domain = updated.value("allowed_domain").toString().toLower();
            if (Values::isPublicWebmail(domain) || domain != caller.email.section(u'@', 1).toLower())
                refuse(caller, QStringLiteral("Only your own company's domain can be allowed."));
        }
    } else if (name == QLatin1String("workspace_members")) {
        only({"role"}, QStringLiteral("Only a member's role can be changed."));
        const QString role = updated.value("role").toString();
        if (role != QLatin1String("admin") && role != QLatin1String("member"))
            refuse(caller, QStringLiteral("A workspace role is admin or member."));
        // The count still includes this row: 1 means the last admin is being demoted and is
        // refused, 2 means another one remains.
        if (old.value("role").toString() == QLatin1String("admin") && role != QLatin1String("admin")
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM workspace_members WHERE workspace_id = ? AND role = 'admin'"),
                           {old.value("workspace_id").toString()})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A workspace needs at least one admin."));
    } else if (name == QLatin1String("projects")) {
        const QString id = old.value("id").toString();
        const Membership m = membership(id, me);
        only({"name", "description", "logo_path", "facts"}, QStringLiteral("That project setting can't be changed."));
        // mayUpdate() lets in every member of the project, so each setting asks for its own role:
        // editors for the name and description, managers for the logo, planners for the facts.
        if ((changed.contains("name") || changed.contains("description")) && !m.editor())
            refuse(caller, QStringLiteral("Only people who can edit this project can rename it."));
        if (changed.contains("logo_path")
            && (!m.manager() || (updated.value("logo_path").isString() && !updated.value("logo_path").toString().startsWith(id + u'/'))))
            refuse(caller, QStringLiteral("Only the project's admins and PM can change its logo."));
        if (changed.contains("facts")) {
            if (!m.planner())
                refuse(caller, QStringLiteral("Only planners can change sprints and releases."));
            // Planners own sprints, sprint and releases; every other key keeps its stored value.
            QJsonObject facts = jsonObjectOf(old.value("facts"));
            // Starts from the stored facts and carries over just the three keys. Stored
            // {"a":1,"sprint":2} and written {"b":3} give {"a":1}: sprint goes because it wasn't
            // sent, and b is ignored.
            const QJsonObject written = jsonObjectOf(updated.value("facts"));
            for (const char *key : {"sprints", "sprint", "releases"}) {
                if (written.contains(QLatin1String(key)))
                    facts.insert(QLatin1String(key), written.value(QLatin1String(key)));
                else
                    facts.remove(QLatin1String(key));
            }
            // Replaces the client's text with the merged one, so a planner working from an old
            // copy can't overwrite the other keys.
            values.insert("facts", QString::fromUtf8(QJsonDocument(facts).toJson(QJsonDocument::Compact)));
        }
    } else if (name == QLatin1String("project_members")) {
        only({"roles", "is_admin"}, QStringLiteral("Only roles and admin rights can be changed."));
        for (const QJsonValue &role : updated.value("roles").toArray()) {
            if (!roleOrder().contains(role.toString()))
                refuse(caller, QStringLiteral("\"%1\" is not a project role.").arg(role.toString().left(40)));
        }
        // Counted before the change, this row included, so a count of 1 means that the project's
        // only admin would lose the right.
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
        // Compared with the stored writer before written_by is set to the caller below; the other
        // way round, each record would look like their own.
        const bool someoneElse = old.value("written_by").toString() != me;
        checkRecord(updated, caller, membership(old.value("project_id").toString(), me), someoneElse);
        values.insert("written_by", me);
    } else if (name == QLatin1String("chat_reads")) {
        only({"unread"}, QStringLiteral("Only the unread count can be reset."));
        // Here a missing or non-numeric count becomes -1 and is refused, so only a real 0 resets
        // it.
        if (updated.value("unread").toInt(-1) != 0)
            refuse(caller, QStringLiteral("You can only mark your own chat as read."));
    } else if (name == QLatin1String("project_connectors")) {
        only({"sync_enabled"}, QStringLiteral("Only syncing can be switched here."));
        // A connector with an owner needs no further test, since mayUpdate() lets only that owner
        // through.
        if (old.value("owner_id").isNull() && !membership(old.value("project_id").toString(), me).manager())
            refuse(caller, QStringLiteral("Only the project's admins and PM can switch syncing."));
    } else {
        refuse(caller, QStringLiteral("Only the server changes %1.").arg(name));
    }
}

// Says no in two ways: false when the caller has no right to the row, and an exception when they
// have it but the last admin would go.
bool AccessRules::mayDelete(const Table &table, const QJsonObject &old, const Caller &caller)
{
    if (!caller.isUser())
        return false;
    const QString me = caller.userId;
    const QString &name = table.name;
    if (name == QLatin1String("workspace_members")) {
        const QString workspace = old.value("workspace_id").toString();
        // An admin may remove anyone, and other members may remove themselves, which is how they
        // leave.
        if (workspaceRole(workspace, me) != QLatin1String("admin") && old.value("user_id").toString() != me)
            return false;
        // Applies to people leaving as well: the only admin has to make someone else admin first.
        if (old.value("role").toString() == QLatin1String("admin")
            && m_db.scalar(QStringLiteral("SELECT count(*) FROM workspace_members WHERE workspace_id = ? AND role = 'admin'"), {workspace})
                       .toInt()
                   <= 1)
            refuse(caller, QStringLiteral("A workspace needs at least one admin."));
        return true;
    }
    if (name == QLatin1String("workspace_invites"))
        return workspaceRole(old.value("workspace_id").toString(), me) == QLatin1String("admin");
    const Membership m = membership(old.value("project_id").toString(), me);
    if (name == QLatin1String("project_members")) {
        // Unlike in a workspace, a member can't take themselves out of a project; that too needs
        // an admin or a PM.
        if (!m.manager())
            return false;
        // The row being deleted is still counted, so the project's only admin can't be removed,
        // not even by a PM.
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
    // Rows of the other tables, file versions and project records among them, can't be deleted by
    // a caller directly.
    return false;
}

} // namespace Server
