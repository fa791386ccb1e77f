#pragma once

#include "core/rows/role.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

//! One embedded `project_members` row.
struct Member
{
    QString personId;
    //! Each role once, in the fixed order; words that name no role are dropped.
    QList<Role> roles;
    bool admin = false;

    static Member fromJson(const QJsonValue &value);

    friend bool operator==(const Member &, const Member &) = default;
};

//! One row of `projects` with its members, in the order the backend returned them.
struct Project
{
    QString id;
    QString slug;
    QString name;
    QString description;
    QString key; //!< prefix of the project's story keys
    QString color = QStringLiteral("bg-brand");
    std::optional<QString> logoPath;
    std::optional<QString> workspaceId;
    QString createdAt;
    QList<Member> members;

    static Project fromJson(const QJsonValue &value);

    //! The first member entry of \a personId (exact match), or no value.
    std::optional<Member> member(const QString &personId) const;

    friend bool operator==(const Project &, const Project &) = default;
};

//! One row of `profiles`.
struct Person
{
    QString id;
    QString name;
    QString shortName; //!< JSON "short"; may be empty
    QString initials;
    QString tint;
    QString title;
    std::optional<QString> avatar_path;

    static Person fromJson(const QJsonValue &value);

    //! The name to greet the person by: the short name when not empty, else the first
    //! space-separated word of the name, else the name itself.
    QString first() const;

    friend bool operator==(const Person &, const Person &) = default;
};

//! One row of `workspaces`.
struct Workspace
{
    QString id;
    QString name;
    QString slug;
    QString color;
    std::optional<QString> logo_path;
    std::optional<QString> allowed_domain; //!< e-mail domain whose people may join uninvited

    static Workspace fromJson(const QJsonValue &value);


    friend bool operator==(const Workspace &, const Workspace &) = default;
};

//! One row of `workspace_members`.
struct WorkspaceMember
{
    QString workspace_id;
    QString user_id;
    QString role; //!< the workspace role as it came; "admin" is an admin

    static WorkspaceMember fromJson(const QJsonValue &value);

    friend bool operator==(const WorkspaceMember &, const WorkspaceMember &) = default;
};
