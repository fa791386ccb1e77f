/*
 * Turns JSON rows of the account tables into plain structs. Each fromJson() wraps its value in
 * Json::Fields together with the table's name and then reads the columns one by one, giving a
 * default or an optional where a column may be absent. Project also takes in its embedded member
 * rows, which member() searches later.
 */
#include "core/rows/account_rows.h"

#include "core/rows/json_fields.h"

Member Member::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "project_members");
    Member member;
    member.personId = f.text("user_id");
    QList<Role> roles;
    for (const QString &word : f.texts("roles")) {
        // Skipping unknown words lets a member with an unfamiliar role still load with the roles
        // that are known.
        if (const std::optional<Role> role = roleFromWire(word))
            roles.append(*role);
    }
    member.roles = sortRoles(roles);
    member.admin = f.boolean("is_admin", false);
    return member;
}

Project Project::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "projects");
    Project project;
    project.id = f.text("id");
    project.slug = f.text("slug");
    project.name = f.text("name");
    project.description = f.text("description", QString());
    project.key = f.text("key", QString());
    // The fallback is the value that the struct's own initializer has just set, so the default
    // colour is defined in one place.
    project.color = f.text("color", project.color);
    project.logoPath = f.optionalText("logo_path");
    project.workspaceId = f.optionalText("workspace_id");
    project.createdAt = f.text("created_at", QString());
    // A project without embedded members gets an empty list. member() then finds nobody, and code
    // such as TreeMark::of() treats the user as having no right to edit.
    project.members = f.optionalList<Member>("project_members").value_or(QList<Member>());
    return project;
}

std::optional<Member> Project::member(const QString &personId) const
{
    for (const Member &entry : members) {
        if (entry.personId == personId)
            return entry;
    }
    return std::nullopt;
}

Person Person::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "profiles");
    Person person;
    person.id = f.text("id");
    person.name = f.text("name");
    person.shortName = f.text("short");
    person.initials = f.text("initials");
    person.tint = f.text("tint");
    person.title = f.text("title");
    person.avatar_path = f.optionalText("avatar_path");
    return person;
}

QString Person::first() const
{
    if (!shortName.isEmpty())
        return shortName;
    // Skipping empty parts means leading spaces don't yield an empty word: "  Product Owner" gives
    // "Product". A name of spaces alone has no words and is returned unchanged.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.first();
}

Workspace Workspace::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "workspaces");
    Workspace workspace;
    workspace.id = f.text("id");
    workspace.name = f.text("name");
    workspace.slug = f.text("slug");
    workspace.color = f.text("color");
    workspace.logo_path = f.optionalText("logo_path");
    workspace.allowed_domain = f.optionalText("allowed_domain");
    return workspace;
}

WorkspaceMember WorkspaceMember::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "workspace_members");
    WorkspaceMember member;
    member.workspace_id = f.text("workspace_id");
    member.user_id = f.text("user_id");
    member.role = f.text("role");
    return member;
}
