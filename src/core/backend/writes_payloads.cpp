/*
 * Maps between the structs of this namespace and the JSON of the backend calls. Bodies build their
 * arrays by calling toJson() of the nested rows, so a row's keys are spelled in one place; replies
 * are read through Json::Fields, which is given a label saying what is being decoded.
 */
#include "core/backend/writes_payloads.h"

#include "core/rows/json_fields.h"

#include <QJsonArray>

namespace Writes {

QJsonObject NewMember::toJson() const
{
    return {{QStringLiteral("personId"), personId},
            {QStringLiteral("roles"), QJsonArray::fromStringList(roles)},
            {QStringLiteral("admin"), admin}};
}

QJsonObject ProjectBody::toJson() const
{
    // Keeps the order of members, so the creator stays first on the wire.
    QJsonArray list;
    for (const NewMember &member : members)
        list.append(member.toJson());
    QJsonObject body{{QStringLiteral("name"), name},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("seed"), seed},
                     {QStringLiteral("members"), list}};
    // Tests for presence, not content: an id that is set but empty is still sent.
    if (workspaceId)
        body.insert(QStringLiteral("workspaceId"), *workspaceId);
    return body;
}

Made Made::fromJson(const QJsonValue &value)
{
    return {Json::Fields(value, "project reply").text("dbId")};
}

QJsonObject WorkspaceParams::toJson() const
{
    return {{QStringLiteral("ws_name"), name}, {QStringLiteral("join_by_domain"), joinByDomain}};
}

QJsonObject InviteParams::toJson() const
{
    // This call takes the role as a word, whereas NewMember sends admin as a boolean.
    return {{QStringLiteral("w"), workspaceId},
            {QStringLiteral("emails"), QJsonArray::fromStringList(emails)},
            {QStringLiteral("member_role"), admin ? QStringLiteral("admin") : QStringLiteral("member")}};
}

InviteRow InviteRow::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "invitation");
    // Filled by position: email and status are both strings, so swapping them would still compile.
    return {fields.text("email"), fields.optionalText("token"), fields.text("status")};
}

QJsonObject EmailBody::Invite::toJson() const
{
    QJsonObject invite{{QStringLiteral("email"), email}};
    if (token)
        invite.insert(QStringLiteral("token"), *token);
    return invite;
}

QJsonObject EmailBody::toJson() const
{
    QJsonArray list;
    for (const Invite &invite : invites)
        list.append(invite.toJson());
    QJsonObject body{{QStringLiteral("invites"), list}};
    if (projectId)
        body.insert(QStringLiteral("projectId"), *projectId);
    return body;
}

Emailed Emailed::fromJson(const QJsonValue &value)
{
    return {Json::Fields(value, "e-mail reply").texts("emailed")};
}

} // namespace Writes
