/*
 * Answers the named calls that create workspaces and bring people into them. One dispatcher checks
 * the name and the caller, then hands the JSON arguments to the matching handler, which returns
 * JSON or throws. Invitations are the shared state: rows in `workspace_invites` that are open
 * while `accepted_at` is null and `expires_at` lies ahead. One handler writes or renews them,
 * others list or preview them, and both ways of using one end in the same step that adds
 * memberships and then marks the row accepted. Handlers check rights before they write, as the
 * helpers that insert rows check only for an existing membership.
 */
#include "rpc_functions.h"

#include "access/access_rules.h"
#include "database/database.h"
#include "values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <sodium.h>

namespace Server {

namespace {

// Leaves by exception, so callers need no return after it and the lines below a failed check never
// run.
[[noreturn]] void fail(const QString &message)
{
    throw restError(400, QStringLiteral("P0001"), message);
}

// Checks the shape only: exactly one @, a dot after it, and no white space, comma or semicolon.
// Several addresses pasted into one string therefore fail as a whole.
bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s,;]+@[^@\\s,;]+\\.[^@\\s,;]+$"));
    return pattern.match(email).hasMatch();
}

// A missing or non-string argument becomes an empty string and goes through the same id check. The
// result is lower case because callers compare it with stored ids in C++, where case counts.
QString uuidArg(const QJsonObject &args, const char *name)
{
    const QString value = args.value(QLatin1String(name)).toString();
    if (!Values::isUuid(value))
        fail(QStringLiteral("\"%1\" must be an id.").arg(QLatin1String(name)));
    return value.toLower();
}


} // namespace

// Keeps references only, so both objects must outlive this one.
RpcFunctions::RpcFunctions(Database &db, AccessRules &rules)
    : m_db(db)
    , m_rules(rules)
{
}

QString RpcFunctions::randomToken()
{
    // 32 bytes are 256 bits; at 6 bits per base64 character that makes 43 characters once the
    // single padding sign is dropped.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Tries the plain slug first, then counts up from 2 until no row has it. "Acme & Co." gives
// "acme-co", then "acme-co-2" if that is taken. The slug is only looked up, not reserved, so the
// caller has to insert it itself.
QString RpcFunctions::uniqueSlug(const QString &tableName, const QString &name, const QString &workspaceId)
{
    QString base = name.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // Skipping empty sections drops the dashes left at either end: "acme-co-" becomes "acme-co". A
    // name without any a-z or 0-9 ends up empty here and takes the fallback below.
    base = base.section(u'-', 0, -1, QString::SectionSkipEmpty);
    if (base.isEmpty())
        base = QStringLiteral("workspace");
    for (int n = 1;; ++n) {
        const QString slug = n == 1 ? base : base + u'-' + QString::number(n);
        // The table name can't be a bound value, so it is put into the SQL text; pass only names
        // fixed in code, never request data.
        const QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE slug = ?").arg(tableName)
                            + (workspaceId.isEmpty() ? QString() : QStringLiteral(" AND workspace_id = ?"));
        QVariantList binds{slug};
        if (!workspaceId.isEmpty())
            binds.append(workspaceId);
        if (m_db.scalar(sql, binds).isNull())
            return slug;
    }
}

// An unknown name is answered before the caller is looked at. A new function needs an entry in the
// list and a branch of its own before the last line.
std::optional<QJsonValue> RpcFunctions::call(const QString &name, const QJsonObject &args, const Caller &caller)
{
    static const QStringList known{"create_workspace", "invite_people", "joinable_workspaces",
                                   "join_workspace", "accept_invite", "invite_preview"};
    if (!known.contains(name))
        throw restError(404, QStringLiteral("PGRST202"),
                        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name.left(100)));
    if (!caller.isUser())
        AccessRules::refuse(caller, QStringLiteral("permission denied for function %1").arg(name));
    if (name == QLatin1String("create_workspace"))
        return createWorkspace(args, caller);
    if (name == QLatin1String("invite_people"))
        return invitePeople(args, caller);
    if (name == QLatin1String("joinable_workspaces"))
        return joinableWorkspaces(caller);
    if (name == QLatin1String("join_workspace")) {
        joinWorkspace(args, caller);
        // The only function without a result; the empty optional tells it apart from a function
        // that returns JSON null.
        return std::nullopt;
    }
    if (name == QLatin1String("accept_invite"))
        return acceptInvite(args, caller);
    // Reached only by `invite_preview`, since the other five listed names have returned by now. A
    // listed name without a branch would end up here too.
    return invitePreview(args);
}

// Leaves an existing member's role alone: an admin who accepts an invitation as "member" stays
// admin.
void RpcFunctions::addWorkspaceMember(const QString &workspaceId, const QString &userId, const QString &role)
{
    if (m_rules.workspaceRole(workspaceId, userId).isEmpty())
        m_db.insertRow(Schema::known("workspace_members"), {{"workspace_id", workspaceId}, {"user_id", userId}, {"role", role}});
}

// Roles are stored as compact JSON text. Someone already in the project keeps the roles they have;
// the new ones are not merged in.
void RpcFunctions::addProjectMember(const QString &projectId, const QString &userId, const QJsonArray &roles)
{
    if (!m_rules.membership(projectId, userId).member)
        m_db.insertRow(Schema::known("project_members"),
                       {{"project_id", projectId},
                        {"user_id", userId},
                        {"roles", QString::fromUtf8(QJsonDocument(roles).toJson(QJsonDocument::Compact))}});
}

qint64 RpcFunctions::expiryOfNew()
{
    // The 14 days become 1,209,600,000,000 microseconds, the unit in which `expires_at` is
    // compared with the clock.
    return Database::nowMicros() + std::chrono::duration_cast<std::chrono::microseconds>(inviteLifetime).count();
}

// Returns an empty string when no account has the address, which `invitePeople` takes as "not
// registered yet". The address is lowered here, while the column is compared as stored.
QString RpcFunctions::userIdByEmail(const QString &email)
{
    return m_db.scalar(QStringLiteral("SELECT id FROM auth_users WHERE email = ?"), {email.toLower()}).toString();
}

// Trims and checks the name before anything is written, then inserts the workspace, its first
// admin and its billing row, and returns the new id.
QJsonValue RpcFunctions::createWorkspace(const QJsonObject &args, const Caller &caller)
{
    const QString name = args.value("ws_name").toString().trimmed();
    if (name.isEmpty())
        fail(QStringLiteral("Give the workspace a name."));
    if (!AccessRules::isName(name))
        fail(QStringLiteral("A workspace name has at most %1 characters.").arg(AccessRules::maxName));
    if (const std::optional<QString> refusal = AccessRules::nameCharacterRefusal(name, QStringLiteral("workspace")))
        fail(*refusal);
    const QString domain = caller.email.section(u'@', 1).toLower();
    // Joining by domain needs the request, a domain in the caller's address and one that isn't
    // public webmail, where strangers share a domain. If one is lacking, the workspace is still
    // created, just with a null `allowed_domain`, and no error is raised.
    const bool byDomain = args.value("join_by_domain").toBool() && !domain.isEmpty() && !Values::isPublicWebmail(domain);
    static const QStringList colors{"bg-brand", "bg-blue", "bg-green", "bg-orange", "bg-purple", "bg-pink"};
    // Must come first: the membership and billing rows below need the id that this insert returns.
    const QJsonObject row = m_db.insertRow(Schema::known("workspaces"),
                                           {{"name", name},
                                            {"slug", uniqueSlug(QStringLiteral("workspaces"), name)},
                                            {"color", colors.at(int(randombytes_uniform(quint32(colors.size()))))},
                                            {"allowed_domain", byDomain ? QVariant(domain) : QVariant()},
                                            {"created_by", caller.userId}});
    const QString id = row.value("id").toString();
    addWorkspaceMember(id, caller.userId, QStringLiteral("admin"));
    m_db.insertRow(Schema::known("workspace_billing"), {{"workspace_id", id}, {"plan", "free"}});
    return id;
}

// Works in two forms: with a "project" argument it invites to that project and needs its manager,
// without one it invites to the workspace and needs an admin. Each usable address yields one entry
// with the status "member", "added" or "invited"; only "invited" carries a token.
QJsonValue RpcFunctions::invitePeople(const QJsonObject &args, const Caller &caller)
{
    const QString workspaceId = uuidArg(args, "w");
    // The key's presence alone decides, so a null "project" is still read as the project form and
    // doesn't fall back to a workspace invitation.
    const bool projectForm = args.contains("project");
    QString projectId;
    QJsonArray roles;
    QString memberRole = args.value("member_role").toString(QStringLiteral("member"));
    if (projectForm) {
        projectId = uuidArg(args, "project");
        // The project must belong to the workspace named in the call, or a manager could pair
        // their own project with a foreign workspace. An unknown project gives an empty string and
        // gets the same refusal.
        if (m_db.scalar(QStringLiteral("SELECT workspace_id FROM projects WHERE id = ?"), {projectId}).toString() != workspaceId
            || !m_rules.membership(projectId, caller.userId).manager())
            fail(QStringLiteral("Only the project's admins and PM can invite people to it."));
        const std::optional<QJsonArray> normalised = AccessRules::normalisedRoles(args.value("roles"));
        if (!normalised)
            fail(QStringLiteral("Roles must be project roles."));
        roles = *normalised;
        // Overrides whatever `member_role` was sent, so managing a project doesn't allow handing
        // out the workspace's admin role.
        memberRole = QStringLiteral("member");
    } else if (m_rules.workspaceRole(workspaceId, caller.userId) != QLatin1String("admin")) {
        fail(QStringLiteral("Only the workspace's admins can invite people."));
    }
    if (memberRole != QLatin1String("admin") && memberRole != QLatin1String("member"))
        fail(QStringLiteral("A workspace role is admin or member."));

    // Anything but an array counts as empty and gives an empty result. The limit applies to the
    // raw list, before malformed or repeated addresses are sorted out.
    const QJsonArray emails = args.value("emails").toArray();
    if (emails.size() > maxInvitesPerCall)
        fail(QStringLiteral("Invite at most %1 people at a time.").arg(maxInvitesPerCall));
    QJsonArray out;
    for (const QJsonValue &value : emails) {
        const QString email = value.toString().trimmed().toLower();
        // Malformed addresses are skipped without an entry, so the result can be shorter than the
        // list sent; match entries by email, not by position.
        if (!validEmail(email))
            continue;
        const QString userId = userIdByEmail(email);
        const bool wsMember = !userId.isEmpty() && !m_rules.workspaceRole(workspaceId, userId).isEmpty();
        if (projectForm && !userId.isEmpty() && m_rules.membership(projectId, userId).member) {
            out.append(QJsonObject{{"email", email}, {"token", QJsonValue::Null}, {"status", "member"}});
            continue;
        }
        // Someone already in the workspace has nothing to accept, so they join the project at once
        // and no invitation is written.
        if (projectForm && wsMember) {
            addProjectMember(projectId, userId, roles);
            out.append(QJsonObject{{"email", email}, {"token", QJsonValue::Null}, {"status", "added"}});
            continue;
        }
        if (!projectForm && wsMember) {
            out.append(QJsonObject{{"email", email}, {"token", QJsonValue::Null}, {"status", "member"}});
            continue;
        }
        // Looks for an invitation not yet accepted for the same address and the same target. The
        // project test has two spellings because `= ?` never matches NULL in SQL. An address can
        // thus hold a workspace invitation and one for each project side by side.
        QVariantList binds{workspaceId, email};
        QString sql = QStringLiteral("SELECT id, token, expires_at FROM workspace_invites WHERE workspace_id = ? AND lower(email) = ? "
                                     "AND accepted_at IS NULL AND ");
        if (projectForm) {
            sql += QStringLiteral("project_id = ?");
            binds.append(projectId);
        } else {
            sql += QStringLiteral("project_id IS NULL");
        }
        QSqlQuery open = m_db.exec(sql, binds);
        QString token;
        if (open.next()) {
            // A valid invitation keeps its token, so links already sent go on working, and an
            // address listed twice gets the same token both times.
            token = open.value(1).toString();
            // An expired invitation is made anew: a fresh token from now on.
            if (open.value(2).isNull() || open.value(2).toLongLong() <= Database::nowMicros()) {
                token = randomToken();
                // Renews the row in place, which ends the old link. The new `created_at` also
                // moves it back in the oldest-first order used when joining.
                m_db.updateRow(Schema::known("workspace_invites"), {{"id", open.value(0).toString()}},
                               {{"token", token}, {"created_at", Database::nowMicros()}, {"expires_at", expiryOfNew()}});
            }
        } else {
            token = randomToken();
            // The row holds all that `accept` needs later. In the workspace form `project_id` is
            // null and the roles are an empty array.
            m_db.insertRow(Schema::known("workspace_invites"),
                           {{"workspace_id", workspaceId},
                            {"email", email},
                            {"token", token},
                            {"expires_at", expiryOfNew()},
                            {"member_role", memberRole},
                            {"project_id", projectForm ? QVariant(projectId) : QVariant()},
                            {"roles", QString::fromUtf8(QJsonDocument(roles).toJson(QJsonDocument::Compact))},
                            {"invited_by", caller.userId}});
        }
        out.append(QJsonObject{{"email", email}, {"token", token}, {"status", "invited"}});
    }
    return out;
}

// Lists workspaces the caller isn't in yet but may enter, through an open invitation to their
// address or through their email domain, oldest workspace first.
QJsonValue RpcFunctions::joinableWorkspaces(const Caller &caller)
{
    const QString domain = caller.email.section(u'@', 1).toLower();
    // Read once, so the three invitation subqueries agree on what has expired.
    const qint64 now = Database::nowMicros();
    // The eight values are bound by position: address and time for the inviter's name, the same
    // pair for the invited flag, the user id, the pair again for the filter, then the domain.
    // Moving a subquery means moving its values. A null `expires_at` fails the comparison and
    // counts as expired.
    QSqlQuery query = m_db.exec(
        QStringLiteral(
            "SELECT w.id, w.name, w.color, w.logo_path, (SELECT count(*) FROM workspace_members m WHERE m.workspace_id = w.id), "
            "(SELECT p.name FROM workspace_invites i LEFT JOIN profiles p ON p.id = i.invited_by WHERE i.workspace_id = w.id "
            " AND lower(i.email) = ? AND i.accepted_at IS NULL AND i.expires_at > ? ORDER BY i.created_at LIMIT 1), "
            "EXISTS (SELECT 1 FROM workspace_invites i WHERE i.workspace_id = w.id AND lower(i.email) = ? AND i.accepted_at IS NULL "
            " AND i.expires_at > ?) "
            "FROM workspaces w WHERE NOT EXISTS (SELECT 1 FROM workspace_members m WHERE m.workspace_id = w.id AND m.user_id = ?) "
            "AND (EXISTS (SELECT 1 FROM workspace_invites i WHERE i.workspace_id = w.id AND lower(i.email) = ? AND i.accepted_at IS NULL "
            " AND i.expires_at > ?) OR (w.allowed_domain IS NOT NULL AND lower(w.allowed_domain) = ?)) ORDER BY w.created_at"),
        {caller.email.toLower(), now, caller.email.toLower(), now, caller.userId, caller.email.toLower(), now, domain});
    QJsonArray out;
    while (query.next()) {
        // When both ways are open the invitation wins, as it does in `joinWorkspace`.
        const bool invited = query.value(6).toBool();
        out.append(QJsonObject{{"workspace_id", query.value(0).toString()},
                               {"name", query.value(1).toString()},
                               {"color", query.value(2).toString()},
                               {"logo_path", query.value(3).isNull() ? QJsonValue() : QJsonValue(query.value(3).toString())},
                               {"members", query.value(4).toInt()},
                               {"invited_by", query.value(5).isNull() ? QJsonValue() : QJsonValue(query.value(5).toString())},
                               {"via", invited ? "invite" : "domain"}});
    }
    return out;
}

// Tries an invitation before the domain, because an invitation can carry a role and a project
// while the domain gives plain membership. Someone who is already a member returns without error
// or change.
void RpcFunctions::joinWorkspace(const QJsonObject &args, const Caller &caller)
{
    const QString workspaceId = uuidArg(args, "w");
    if (!m_rules.workspaceRole(workspaceId, caller.userId).isEmpty())
        return;
    // Takes the oldest open invitation if there are several; the others stay open.
    const QString inviteId = m_db.scalar(QStringLiteral("SELECT id FROM workspace_invites WHERE workspace_id = ? AND lower(email) = ? "
                                                        "AND accepted_at IS NULL AND expires_at > ? ORDER BY created_at LIMIT 1"),
                                         {workspaceId, caller.email.toLower(), Database::nowMicros()})
                                 .toString();
    if (!inviteId.isEmpty()) {
        accept(inviteId, caller);
        return;
    }
    const QString domain = m_db.scalar(QStringLiteral("SELECT lower(allowed_domain) FROM workspaces WHERE id = ?"), {workspaceId}).toString();
    // The empty test is needed: a workspace without a domain and a caller address without an @
    // both give empty strings, which would otherwise match.
    if (domain.isEmpty() || domain != caller.email.section(u'@', 1).toLower())
        fail(QStringLiteral("That workspace isn't open to you."));
    addWorkspaceMember(workspaceId, caller.userId, QStringLiteral("member"));
}

// Expects the id of an invitation its caller has just found open, and doesn't check acceptance or
// expiry again. Returns the workspace id.
QString RpcFunctions::accept(const QString &inviteId, const Caller &caller)
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT workspace_id, member_role, project_id, roles FROM workspace_invites WHERE id = ?"),
                                {inviteId});
    query.next();
    const QString workspaceId = query.value(0).toString();
    addWorkspaceMember(workspaceId, caller.userId, query.value(1).toString());
    // Only project invitations have a `project_id`; their roles are parsed back from the JSON text
    // that `invitePeople` stored.
    if (!query.value(2).isNull())
        addProjectMember(query.value(2).toString(), caller.userId, QJsonDocument::fromJson(query.value(3).toByteArray()).array());
    m_db.updateRow(Schema::known("workspace_invites"), {{"id", inviteId}},
                   {{"accepted_at", Database::nowMicros()}, {"accepted_by", caller.userId}});
    return workspaceId;
}

// Trades a link's token for membership and returns the workspace id. Unknown, empty and expired
// tokens share one message, while a used one gets its own.
QJsonValue RpcFunctions::acceptInvite(const QJsonObject &args, const Caller &caller)
{
    const QString token = args.value("invite_token").toString();
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT id, workspace_id, accepted_at, expires_at FROM workspace_invites WHERE token = ?"),
                                {token});
    if (token.isEmpty() || !query.next())
        fail(QStringLiteral("This invite link doesn't work any more."));
    const QString inviteId = query.value(0).toString();
    const QString workspaceId = query.value(1).toString();
    // Checked before the expiry, so a member who opens a used link again still gets to the
    // workspace, even after the 14 days.
    if (!query.value(2).isNull()) {
        if (!m_rules.workspaceRole(workspaceId, caller.userId).isEmpty())
            return workspaceId;
        fail(QStringLiteral("This invite has been used already."));
    }
    if (query.value(3).isNull() || query.value(3).toLongLong() <= Database::nowMicros())
        fail(QStringLiteral("This invite link doesn't work any more."));
    return accept(inviteId, caller);
}

// Returns an array of one entry, or an empty one for an unknown, empty or expired token, rather
// than an error. An accepted invitation still shows until it expires, with `accepted` set to true.
QJsonValue RpcFunctions::invitePreview(const QJsonObject &args)
{
    const QString token = args.value("invite_token").toString();
    // The left join keeps the invitation when the inviter has no profile; `invited_by` is then
    // null. A plain join would make such a link look dead.
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT w.name, p.name, i.email, i.accepted_at IS NOT NULL, "
                       "(SELECT count(*) FROM workspace_members m WHERE m.workspace_id = w.id) FROM workspace_invites i "
                       "JOIN workspaces w ON w.id = i.workspace_id LEFT JOIN profiles p ON p.id = i.invited_by WHERE i.token = ? "
                       "AND i.expires_at > ?"),
        {token, Database::nowMicros()});
    QJsonArray out;
    if (!token.isEmpty() && query.next())
        out.append(QJsonObject{{"workspace_name", query.value(0).toString()},
                               {"invited_by", query.value(1).isNull() ? QJsonValue() : QJsonValue(query.value(1).toString())},
                               {"email", query.value(2).toString()},
                               {"accepted", query.value(3).toBool()},
                               {"members", query.value(4).toInt()}});
    return out;
}

} // namespace Server
