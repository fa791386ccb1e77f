#pragma once

#include "realtime/realtime_hub.h"

namespace Server {

class AccessRules;
class Jwt;

//! What the realtime hub asks of this server: token checks and the data service's read rules.
namespace RealtimeAccess {

//! The realtime service's reading of an access token signed with \a jwt's secret: it needs an
//! integer `exp` and a `role`; the user is `sub` (none for the `anon` role).
RealtimeAuth verifyToken(const Jwt &jwt, const QString &token);

//! Tokens checked by verifyToken(), rows by \a access; both must outlive the rules.
RealtimeRules rules(const Jwt &jwt, const AccessRules &access);

//! A committed change of \a table as the hub sends it (\a type INSERT, UPDATE or DELETE), with
//! the column types the service names; no value for a table clients can't reach.
std::optional<RowChange> rowChange(const QString &table, const QString &type, const QJsonObject &newRow,
                                   const QJsonObject &oldRow);

} // namespace RealtimeAccess
} // namespace Server
