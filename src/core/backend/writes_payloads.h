#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! The bodies and replies of the web-API and RPC calls that create projects and
//! workspaces and invite people. Encoders leave out optional keys without a value;
//! decoders ignore unknown keys and fail with Json::DecodeError on a required key that
//! is missing, null or of another type.
namespace Writes {

//! The outcome of inviting one address.
struct Invited
{
    QString email;
    QString status; //!< the backend's word: "added", "member", "invited", …
    std::optional<QUrl> link; //!< the join link, when an invitation token was issued
    bool emailed = false;

    friend bool operator==(const Invited &, const Invited &) = default;
};

//! One member of a project to be created.
struct NewMember
{
    QString personId;
    QStringList roles; //!< wire values, in order
    bool admin = false;

    QJsonObject toJson() const;
    friend bool operator==(const NewMember &, const NewMember &) = default;
};

//! The body of POST "api/projects".
struct ProjectBody
{
    QString name;
    QString description;
    QString seed; //!< "starter" or "blank"
    QList<NewMember> members; //!< the creator first
    std::optional<QString> workspaceId;

    QJsonObject toJson() const;
};

//! The reply of POST "api/projects".
struct Made
{
    QString dbId;
    static Made fromJson(const QJsonValue &value);
};

//! The parameters of the RPC create_workspace.
struct WorkspaceParams
{
    QString name;
    bool joinByDomain = false;
    QJsonObject toJson() const;
};

//! The parameters of the RPC invite_people.
struct InviteParams
{
    QString workspaceId;
    QStringList emails;
    bool admin = false;
    QJsonObject toJson() const;
};

//! One row of the result of invite_people.
struct InviteRow
{
    QString email;
    std::optional<QString> token;
    QString status;
    static InviteRow fromJson(const QJsonValue &value);
    friend bool operator==(const InviteRow &, const InviteRow &) = default;
};

//! The body of POST "api/invites/email".
struct EmailBody
{
    struct Invite
    {
        QString email;
        std::optional<QString> token;
        QJsonObject toJson() const;
    };
    QList<Invite> invites;
    std::optional<QString> projectId; //!< for an invitation to a project
    QJsonObject toJson() const;
};

//! The reply of POST "api/invites/email".
struct Emailed
{
    QStringList emailed;
    static Emailed fromJson(const QJsonValue &value);
};

} // namespace Writes
