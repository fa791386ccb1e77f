/*
 * Adapts token verification, the access rules and the table schema to the callbacks and row type
 * the hub works with. A token becomes either a user with role and expiry or an error text, and the
 * hub tells the two apart by whether the error is empty. Reading a row and describing a change
 * both look the table up through exposedTable(), so a table it doesn't return is neither readable
 * nor announced.
 */
#include "realtime_access.h"

#include "access/access_rules.h"
#include "auth/jwt.h"
#include "database/schema.h"

namespace Server::RealtimeAccess {

namespace {

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Uuid: return QStringLiteral("uuid");
    case ColumnType::Integer: return QStringLiteral("int8");
    case ColumnType::Boolean: return QStringLiteral("bool");
    case ColumnType::Json: return QStringLiteral("jsonb");
    case ColumnType::TextArray: return QStringLiteral("_text");
    case ColumnType::Timestamp: return QStringLiteral("timestamptz");
    case ColumnType::Text: break;
    }
    return QStringLiteral("text");
}

} // namespace

RealtimeAuth verifyToken(const Jwt &jwt, const QString &token)
{
    // One clock reading serves both the check and the error text, so they agree: now 1000 and exp
    // 940 report 60 seconds.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Jwt::Verified verified = jwt.verify(token.toUtf8(), now);
    switch (verified.failure) {
    case Jwt::Failure::Malformed:
        return {{}, {}, {}, QStringLiteral("MalformedJWT: The token provided is not a valid JWT")};
    case Jwt::Failure::BadSignature:
        return {{}, {}, {}, QStringLiteral("JwtSignatureError: Failed to validate JWT signature")};
    case Jwt::Failure::Expired:
        if (verified.claims.value(QStringLiteral("exp")).isDouble()) {
            const qint64 late = now - qint64(verified.claims.value(QStringLiteral("exp")).toDouble());
            return {{}, {}, {}, QStringLiteral("InvalidJWTToken: Token has expired %1 seconds ago").arg(late)};
        }
        // An expired result without a numeric exp falls through to the required-fields error
        // below, since its failure isn't None.
        break;
    case Jwt::Failure::NoExpiry:
    case Jwt::Failure::None:
        break;
    }
    const QJsonValue exp = verified.claims.value(QStringLiteral("exp"));
    const QString role = verified.claims.value(QStringLiteral("role")).toString();
    // The round trip through qint64 rejects fractional times: 1000.5 becomes 1000 and no longer
    // equals itself.
    if (verified.failure != Jwt::Failure::None || !exp.isDouble() || exp.toDouble() != double(qint64(exp.toDouble()))
        || role.isEmpty())
        return {{}, {}, {}, QStringLiteral("InvalidJWTToken: Fields `role` and `exp` are required in JWT")};
    // For anon a `sub` claim is ignored, and other roles must have one, so an empty user in a
    // successful result means anon.
    const QString userId = role == QLatin1String("anon") ? QString() : verified.claims.value(QStringLiteral("sub")).toString();
    if (role != QLatin1String("anon") && userId.isEmpty())
        return {{}, {}, {}, QStringLiteral("Unauthorized: The token names no user")};
    return {userId, role, QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC), {}};
}

RealtimeRules rules(const Jwt &jwt, const AccessRules &access)
{
    RealtimeRules rules;
    rules.verifyToken = [&jwt](const QString &token) { return verifyToken(jwt, token); };
    // membership() takes the project first and the user second, the reverse of this callback's
    // order.
    rules.isProjectMember = [&access](const QString &userId, const QString &projectId) {
        return access.membership(projectId, userId).member;
    };
    rules.mayRead = [&access](const QString &userId, const QString &table, const QJsonObject &row) {
        const Table *found = Schema::instance().exposedTable(table);
        return found && access.mayRead(*found, row, Caller{userId, {}});
    };
    return rules;
}

std::optional<RowChange> rowChange(const QString &table, const QString &type, const QJsonObject &newRow,
                                   const QJsonObject &oldRow)
{
    const Table *found = Schema::instance().exposedTable(table);
    if (!found)
        return std::nullopt;
    RowChange change;
    change.table = table;
    // Text other than INSERT or UPDATE is taken as a delete, so callers must pass the exact
    // upper-case names.
    change.type = type == QLatin1String("INSERT")   ? RowChange::Type::Insert
                  : type == QLatin1String("UPDATE") ? RowChange::Type::Update
                                                    : RowChange::Type::Delete;
    // Both rows are kept whatever the type; the hub picks which of them to test and send.
    change.record = newRow;
    change.oldRecord = oldRow;
    for (const Column &column : found->columns)
        change.columns.append(QJsonObject{{QStringLiteral("name"), column.name}, {QStringLiteral("type"), typeName(column.type)}});
    return change;
}

} // namespace Server::RealtimeAccess
