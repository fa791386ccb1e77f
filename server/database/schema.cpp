/*
 * Keeps the server's whole database layout as data: tables, columns, keys, checks and indexes,
 * from which both the SQL and the runtime lookups are derived. Small helpers build the column and
 * key descriptions, buildTables() assembles them, and the one shared Schema holds the result
 * unchanged. Lookups hand out pointers into that shared list, with a separate lookup for tables
 * that may be exposed. createStatements() walks the same list and turns it into SQL, so a change
 * to a table description reaches both sides at once.
 */
#include "schema.h"

#include <algorithm>

namespace Server {

namespace {

using T = ColumnType;

// Fill::None puts no DEFAULT in the SQL, so with notNull set, an insert that leaves the column out
// is rejected.
Column col(const QString &name, ColumnType type, bool notNull = false)
{
    return Column{name, type, notNull, Fill::None, {}, {}};
}

// The sql text is pasted unchanged after DEFAULT, so text values carry their own single quotes:
// "'member'" for a string, but "0" for a number. The column is also NOT NULL, so an explicit NULL
// is refused rather than replaced by the default.
Column withDefault(const QString &name, ColumnType type, const QString &sql)
{
    return Column{name, type, true, Fill::Sql, sql, {}};
}

// NewUuid is only a marker: createStatements() writes no DEFAULT for it, so the inserting code has
// to supply the value. Nor does this make the column a key; the table must still list it in its
// primary key.
Column uuidKey(const QString &name = QStringLiteral("id"))
{
    return Column{name, T::Uuid, true, Fill::NewUuid, {}, {}};
}

// Like uuidKey(), this yields NOT NULL without a DEFAULT. A hand-written INSERT that omits the
// column fails instead of getting the current time.
Column now(const QString &name)
{
    return Column{name, T::Timestamp, true, Fill::Now, {}, {}};
}

// Wraps a column made by another helper, replacing any check it had. The check is raw SQL, and SQL
// lets a CHECK pass on NULL, so only a NOT NULL column is fully held to its list or range.
Column checked(Column column, const QString &check)
{
    column.check = check;
    return column;
}

// The two column lists pair up by position and must be equally long. With the default CASCADE,
// deleting the parent row deletes the child rows too.
ForeignKey fk(const QStringList &columns, const QString &table, const QStringList &references,
              const QString &onDelete = QStringLiteral("CASCADE"))
{
    return ForeignKey{columns, table, references, onDelete};
}

ForeignKey toProject()
{
    return fk({"project_id"}, "projects", {"id"});
}

// The quotes are the value: this is an SQL literal to follow DEFAULT. buildTables() reads it, so
// Schema::instance() must not be first called from another file's global initialiser, which could
// run before this string is constructed.
const QString text0 = QStringLiteral("''");

// Each table comes after the tables it references, and createStatements() keeps this order, so add
// a new table below its parents. The values in a Table are name, columns, primary key, uniques,
// foreign keys, the exposed flag and extra indexes.
QList<Table> buildTables()
{
    QList<Table> tables;

    // Authentication, never reachable through /rest/v1.
    tables.append(Table{"auth_users",
                        {uuidKey(), col("email", T::Text, true), col("encrypted_password", T::Text, true),
                         col("user_metadata", T::Json), col("email_confirmed_at", T::Timestamp),
                         col("last_sign_in_at", T::Timestamp), now("created_at"), now("updated_at")},
                        {"id"},
                        {Unique{{"email"}, {}}},
                        {},
                        false});
    // Deleting an account removes its sessions, and through them the refresh tokens, by cascade.
    tables.append(Table{"auth_sessions",
                        {uuidKey(), col("user_id", T::Uuid, true), now("created_at")},
                        {"id"},
                        {},
                        {fk({"user_id"}, "auth_users", {"id"})},
                        false});
    tables.append(Table{"auth_refresh_tokens",
                        {col("token_hash", T::Text, true), col("session_id", T::Uuid, true),
                         withDefault("revoked", T::Boolean, "0"), now("created_at")},
                        {"token_hash"},
                        {},
                        {fk({"session_id"}, "auth_sessions", {"id"})},
                        false});

    // The id is a plain column, not uuidKey(), because it must equal an existing auth_users id.
    // Being both primary key and foreign key, it allows at most one profile per account and
    // requires the account to be inserted first.
    tables.append(Table{"profiles",
                        {col("id", T::Uuid, true), col("name", T::Text, true), withDefault("short", T::Text, text0),
                         col("initials", T::Text, true), withDefault("tint", T::Text, "'st-blue'"),
                         withDefault("title", T::Text, text0), col("avatar_path", T::Text), now("created_at")},
                        {"id"},
                        {},
                        {fk({"id"}, "auth_users", {"id"})}});
    // The created_by column has no foreign key, so the workspace stays, with the old id in it,
    // after that account is gone.
    tables.append(Table{"workspaces",
                        {uuidKey(), col("name", T::Text, true), col("slug", T::Text, true),
                         withDefault("color", T::Text, "'bg-brand'"), col("logo_path", T::Text),
                         col("allowed_domain", T::Text), now("created_at"), col("created_by", T::Uuid)},
                        {"id"},
                        {Unique{{"slug"}, {}}},
                        {}});
    // Slugs need to be unique only within a workspace. The second unique skips empty keys, which
    // are the default: two projects of one workspace may both have '', but not both 'WEB'. Rows
    // with a NULL workspace_id don't collide, since a unique index treats NULLs as distinct.
    tables.append(Table{"projects",
                        {uuidKey(), col("slug", T::Text, true), col("name", T::Text, true),
                         withDefault("description", T::Text, text0), withDefault("key", T::Text, text0),
                         withDefault("color", T::Text, "'bg-brand'"), col("logo_path", T::Text),
                         col("workspace_id", T::Uuid), now("created_at"), col("created_by", T::Uuid),
                         withDefault("facts", T::Json, "'{}'"), withDefault("state", T::Json, "'{}'")},
                        {"id"},
                        {Unique{{"workspace_id", "slug"}, {}}, Unique{{"workspace_id", "key"}, "\"key\" <> ''"}},
                        {fk({"workspace_id"}, "workspaces", {"id"})}});
    tables.append(Table{"workspace_members",
                        {col("workspace_id", T::Uuid, true), col("user_id", T::Uuid, true),
                         checked(withDefault("role", T::Text, "'member'"), "role IN ('admin','member')"),
                         now("created_at")},
                        {"workspace_id", "user_id"},
                        {},
                        {fk({"workspace_id"}, "workspaces", {"id"}), fk({"user_id"}, "profiles", {"id"})}});
    // The exposed flag is spelled out here only to reach the index list after it. A NULL
    // project_id isn't checked against projects, so an invitation can be for the workspace alone;
    // one that names a project is deleted with it. Several rows may have a NULL token despite the
    // unique.
    tables.append(Table{"workspace_invites",
                        {uuidKey(), col("workspace_id", T::Uuid, true), col("email", T::Text, true),
                         col("token", T::Text), now("created_at"), col("expires_at", T::Timestamp),
                         col("accepted_at", T::Timestamp),
                         checked(withDefault("member_role", T::Text, "'member'"), "member_role IN ('admin','member')"),
                         col("project_id", T::Uuid), withDefault("roles", T::TextArray, "'[]'"),
                         col("invited_by", T::Uuid), col("accepted_by", T::Uuid)},
                        {"id"},
                        {Unique{{"token"}, {}}},
                        {fk({"workspace_id"}, "workspaces", {"id"}), toProject()},
                        true,
                        // Open invitations are looked up by address, with or without the workspace.
                        {Index{"open_by_email", "lower(email), workspace_id", "accepted_at IS NULL"}}});
    tables.append(Table{"project_members",
                        {col("project_id", T::Uuid, true), col("user_id", T::Uuid, true),
                         withDefault("roles", T::TextArray, "'[]'"), withDefault("is_admin", T::Boolean, "0")},
                        {"project_id", "user_id"},
                        {},
                        {toProject(), fk({"user_id"}, "profiles", {"id"})}});
    // File ids are unique only within their project. The parent key shares project_id with the row
    // itself, so a parent always belongs to the same project, and a NULL parent_id marks a file
    // without one. Deleting a file cascades to everything below it.
    tables.append(Table{"files",
                        {col("project_id", T::Uuid, true), col("id", T::Text, true), col("parent_id", T::Text),
                         col("name", T::Text, true), col("type", T::Text, true), col("kind", T::Text),
                         col("doc_role", T::Text), withDefault("feeds", T::Json, "'[]'"), col("story", T::Json),
                         col("body", T::Json), col("source", T::Json), now("created_at")},
                        {"project_id", "id"},
                        {},
                        {toProject(), fk({"project_id", "parent_id"}, "files", {"project_id", "id"})}});
    // The primary key makes each version number usable once per file, so two writers adding the
    // same v can't both succeed. The versions go when their file is deleted.
    tables.append(Table{"file_versions",
                        {col("project_id", T::Uuid, true), col("file_id", T::Text, true),
                         checked(col("v", T::Integer, true), "v >= 1"), col("status", T::Text, true),
                         withDefault("content", T::Text, text0), withDefault("note", T::Text, text0),
                         withDefault("author", T::Text, text0), withDefault("date", T::Text, text0),
                         col("built_from", T::Json), now("created_at")},
                        {"project_id", "file_id", "v"},
                        {},
                        {fk({"project_id", "file_id"}, "files", {"project_id", "id"})}});
    // One table serves many kinds of record: the collection name is part of the key, so the same
    // id may occur in two collections of a project.
    tables.append(Table{"project_records",
                        {col("project_id", T::Uuid, true), col("collection", T::Text, true), col("id", T::Text, true),
                         col("data", T::Json, true), now("at"), col("written_by", T::Uuid)},
                        {"project_id", "collection", "id"},
                        {},
                        {toProject()}});
    tables.append(Table{"chat_messages",
                        {col("project_id", T::Uuid, true), col("id", T::Text, true), col("owner_id", T::Uuid, true),
                         checked(col("role", T::Text, true), "role IN ('user','assistant')"),
                         withDefault("text", T::Text, text0), col("steps", T::Json), col("blocks", T::Json),
                         col("cards", T::Json), col("attachments", T::Json),
                         withDefault("streaming", T::Boolean, "0"), now("at")},
                        {"project_id", "id"},
                        {},
                        {toProject(), fk({"owner_id"}, "profiles", {"id"})}});
    // One counter per person and project. The check makes an update that would take unread below
    // zero fail.
    tables.append(Table{"chat_reads",
                        {col("project_id", T::Uuid, true), col("user_id", T::Uuid, true),
                         checked(withDefault("unread", T::Integer, "0"), "unread >= 0"), now("updated_at")},
                        {"project_id", "user_id"},
                        {},
                        {toProject(), fk({"user_id"}, "profiles", {"id"})}});
    // The status has a default but no check, so the database accepts any text there; the valid
    // values are up to the code that writes them.
    tables.append(Table{"agent_jobs",
                        {uuidKey(), col("project_id", T::Uuid, true), col("requested_by", T::Uuid, true),
                         withDefault("kind", T::Text, "'chat'"), withDefault("status", T::Text, "'queued'"),
                         col("input", T::Json, true), col("error", T::Text), now("created_at"),
                         col("started_at", T::Timestamp), col("finished_at", T::Timestamp)},
                        {"id"},
                        {},
                        {toProject()}});
    tables.append(Table{"project_connectors",
                        {uuidKey(), col("project_id", T::Uuid, true), col("provider", T::Text, true),
                         col("name", T::Text, true), withDefault("server_url", T::Text, text0),
                         withDefault("auth", T::Text, text0), withDefault("status", T::Text, "'pending'"),
                         withDefault("sync_status", T::Text, "'idle'"), col("error", T::Text),
                         col("sync_error", T::Text), withDefault("tools", T::Json, "'[]'"),
                         withDefault("settings", T::Json, "'{}'"), col("created_by", T::Uuid),
                         col("owner_id", T::Uuid), withDefault("sync_enabled", T::Boolean, "1"),
                         col("synced_at", T::Timestamp), now("created_at")},
                        {"id"},
                        {},
                        {toProject()}});
    // With project_id as the whole key, a project has at most one row. Deleting the connector sets
    // connector_id to NULL instead of removing these settings, which is why that column must stay
    // nullable.
    tables.append(Table{"project_code",
                        {col("project_id", T::Uuid, true), withDefault("enabled", T::Boolean, "0"),
                         col("connector_id", T::Uuid), col("repo", T::Text), col("base_branch", T::Text),
                         col("box_state", T::Text),
                         checked(withDefault("box_size", T::Text, "'small'"), "box_size IN ('small','medium','large')"),
                         col("box_seen_at", T::Timestamp), col("updated_by", T::Uuid), now("updated_at")},
                        {"project_id"},
                        {},
                        {toProject(), fk({"connector_id"}, "project_connectors", {"id"}, "SET NULL")}});
    // The cap has no default, so whoever creates a session must state it, while spending starts at
    // 0.
    tables.append(Table{"code_sessions",
                        {uuidKey(), col("project_id", T::Uuid, true), withDefault("file_id", T::Text, text0),
                         withDefault("story_key", T::Text, text0), withDefault("title", T::Text, text0),
                         withDefault("branch", T::Text, text0), withDefault("status", T::Text, "'queued'"),
                         col("requested_by", T::Uuid), col("repo", T::Text), col("question", T::Text),
                         col("summary", T::Text), col("pr_url", T::Text), col("error", T::Text),
                         withDefault("steps", T::Json, "'[]'"), col("pr_number", T::Integer),
                         col("cap_credits", T::Integer, true), withDefault("spent_credits", T::Integer, "0"),
                         now("created_at"), col("finished_at", T::Timestamp)},
                        {"id"},
                        {},
                        {toProject()}});
    tables.append(Table{"workspace_billing",
                        {col("workspace_id", T::Uuid, true),
                         checked(withDefault("plan", T::Text, "'free'"), "plan IN ('free','team','pro','internal')")},
                        {"workspace_id"},
                        {},
                        {fk({"workspace_id"}, "workspaces", {"id"})}});

    // Server-only tables.
    tables.append(Table{"outbox",
                        {uuidKey(), col("to_email", T::Text, true), withDefault("subject", T::Text, text0),
                         withDefault("body", T::Text, text0), col("link", T::Text), col("invite_id", T::Uuid),
                         col("project_id", T::Uuid), col("created_by", T::Uuid), now("created_at")},
                        {"id"},
                        {},
                        {},
                        false});
    // Kept apart from project_connectors because that table is exposed and this one isn't. The key
    // allows one secret per connector, and it disappears with the connector.
    tables.append(Table{"connector_secrets",
                        {col("connector_id", T::Uuid, true), col("secret", T::Text, true)},
                        {"connector_id"},
                        {},
                        {fk({"connector_id"}, "project_connectors", {"id"})},
                        false});
    // What members said to coding sessions: instructions, answers and stops, for the runner.
    tables.append(Table{"code_messages",
                        {uuidKey(), col("project_id", T::Uuid, true), col("session_id", T::Uuid, true),
                         col("kind", T::Text, true), col("text", T::Text, true), col("sent_by", T::Uuid, true),
                         now("created_at")},
                        {"id"},
                        {},
                        {toProject(), fk({"session_id"}, "code_sessions", {"id"})},
                        false});
    // The versions a caller deleted with their files, for that caller's undo (AccessRules::undoWindow).
    tables.append(Table{"kept_versions",
                        {col("deleted_by", T::Uuid, true), col("project_id", T::Uuid, true), col("file_id", T::Text, true),
                         col("v", T::Integer, true), col("doc_role", T::Text), col("status", T::Text, true),
                         col("content", T::Text, true), col("note", T::Text, true), col("author", T::Text, true),
                         col("date", T::Text, true), col("built_from", T::Json), now("deleted_at")},
                        {"deleted_by", "project_id", "file_id", "v"},
                        {},
                        {},
                        false});
    tables.append(Table{"storage_objects",
                        {col("bucket", T::Text, true), col("key", T::Text, true),
                         withDefault("mime", T::Text, "'application/octet-stream'"),
                         withDefault("size", T::Integer, "0"), withDefault("cache_control", T::Text, "'no-cache'"),
                         col("owner", T::Uuid), now("created_at")},
                        {"bucket", "key"},
                        {},
                        {},
                        false});
    return tables;
}

// Turns {"project_id", "id"} into "project_id","id" with the double quotes included. Nothing is
// escaped, so names must not contain a double quote, and expressions such as lower(email) can't
// pass through here.
QString quoted(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out.append(u'"' + name + u'"');
    return out.join(u',');
}

// Booleans are stored as 0 or 1 and timestamps as integers. Uuid, Json and TextArray fall to TEXT,
// which is why their defaults are quoted, like '[]'. A newly added ColumnType also becomes TEXT
// unless it gets a case here.
QString sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
    case ColumnType::Timestamp:
        return QStringLiteral("INTEGER");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

// The match is exact, including case. The pointer refers into this table's own list and is null
// for an unknown name, so callers must test it.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Tells whether the columns can identify a row for an upsert: they must be exactly the primary key
// or one unconditional unique, in any order. For projects, {"slug", "workspace_id"} qualifies, but
// {"workspace_id", "key"} doesn't.
bool Table::isConflictTarget(const QStringList &target) const
{
    // Sorts copies, so neither the schema nor the caller's list is reordered. Repeated names are
    // kept, so a target naming a column twice doesn't match.
    auto sameSet = [&](QStringList a) {
        QStringList b = target;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    if (sameSet(primaryKey))
        return true;
    // A unique with a condition covers only some rows, and a conflict target without that
    // condition doesn't match such an index, so it is left out.
    return std::any_of(uniques.begin(), uniques.end(),
                       [&](const Unique &u) { return u.where.isEmpty() && sameSet(u.columns); });
}

Schema::Schema()
    : m_tables(buildTables())
{
}

// Built on the first call, which C++ makes thread-safe, and kept until the program exits. As it is
// const, pointers to its tables and columns stay valid all that time.
const Schema &Schema::instance()
{
    static const Schema schema;
    return schema;
}

// For table names fixed in the code. The result is dereferenced without a test, so the name must
// be one from buildTables(); names that arrive from outside belong in table() or exposedTable(),
// which can return null.
const Table &Schema::known(const char *name)
{
    return *instance().table(QLatin1String(name));
}

const Table *Schema::table(const QString &name) const
{
    for (const Table &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// A hidden table and an unknown one both give null, so the caller can't tell them apart.
const Table *Schema::exposedTable(const QString &name) const
{
    const Table *t = table(name);
    return t && t->exposed ? t : nullptr;
}

// Returns each table followed by its indexes, to be run in that order. IF NOT EXISTS makes a
// repeated run harmless, but it also means that a column, check or default changed in
// buildTables() doesn't reach a table that already exists.
QStringList Schema::createStatements() const
{
    QStringList statements;
    for (const Table &t : m_tables) {
        QStringList parts;
        for (const Column &c : t.columns) {
            // For the unread column of chat_reads, the steps below give "unread" INTEGER NOT NULL
            // DEFAULT 0 CHECK (unread >= 0).
            QString part = QStringLiteral("\"%1\" %2").arg(c.name, sqlType(c.type));
            if (c.notNull)
                part += QStringLiteral(" NOT NULL");
            // Only Fill::Sql has a default the database can apply; NewUuid and Now columns get
            // none.
            if (c.fill == Fill::Sql)
                part += QStringLiteral(" DEFAULT ") + c.defaultSql;
            if (!c.check.isEmpty())
                part += QStringLiteral(" CHECK (%1)").arg(c.check);
            parts.append(part);
        }
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(quoted(t.primaryKey)));
        for (const ForeignKey &f : t.foreignKeys) {
            parts.append(QStringLiteral("FOREIGN KEY (%1) REFERENCES \"%2\" (%3) ON DELETE %4")
                             .arg(quoted(f.columns), f.table, quoted(f.references), f.onDelete));
        }
        statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(t.name, parts.join(u',')));
        // Unique indexes are named by position, so projects has projects_u0 and projects_u1. Add
        // new ones at the end: putting one first would shift the names, and an existing database
        // would skip the statement whose name is already taken.
        int index = 0;
        for (const Unique &u : t.uniques) {
            QString statement = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"%1_u%2\" ON \"%1\" (%3)")
                                    .arg(t.name)
                                    .arg(index++)
                                    .arg(quoted(u.columns));
            if (!u.where.isEmpty())
                statement += QStringLiteral(" WHERE ") + u.where;
            statements.append(statement);
        }
        for (const Index &i : t.indexes) {
            // The terms go in unquoted because they may be expressions, as with lower(email). The
            // name, here workspace_invites_open_by_email, must be unique among the table's
            // indexes.
            QString statement = QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (%3)").arg(t.name, i.name, i.terms);
            if (!i.where.isEmpty())
                statement += QStringLiteral(" WHERE ") + i.where;
            statements.append(statement);
        }
        // Foreign keys are looked up from the child on every cascade.
        for (const ForeignKey &f : t.foreignKeys) {
            // When the foreign key's columns lead the primary key, the key's own index already
            // serves the lookup. In chat_reads, project_id is skipped, while user_id, second in
            // the key, gets chat_reads_user_id_fk. Column order counts here, unlike in
            // isConflictTarget().
            if (f.columns != t.primaryKey.mid(0, f.columns.size()))
                statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2_fk\" ON \"%1\" (%3)")
                                      .arg(t.name, f.columns.join(u'_'), quoted(f.columns)));
        }
    }
    return statements;
}

} // namespace Server
