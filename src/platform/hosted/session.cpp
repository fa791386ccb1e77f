/*
 * Converts the authentication service's JSON to User and Session values and back, and checks a
 * session's expiry against a time the caller supplies. toJson() writes the same keys that
 * Session::fromJson() reads, including the absolute expiry, so a stored session does not gain a
 * fresh lifetime when it is read back.
 */
#include "platform/hosted/session.h"

namespace Hosted {

std::optional<User> User::fromJson(const QJsonObject &object)
{
    const QString id = object.value(QLatin1String("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    User user;
    // Lower case makes ids compare equal however the service spells them; the json field keeps the
    // original.
    user.id = id.toLower();
    const QJsonValue email = object.value(QLatin1String("email"));
    if (email.isString() && !email.toString().isEmpty())
        user.email = email.toString();
    user.json = object;
    return user;
}

std::optional<Session> Session::fromJson(const QJsonObject &object, double nowSeconds)
{
    const QJsonValue accessToken = object.value(QLatin1String("access_token"));
    const QJsonValue refreshToken = object.value(QLatin1String("refresh_token"));
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    if (!accessToken.isString() || !refreshToken.isString() || !expiresIn.isDouble())
        return std::nullopt;
    // A missing user becomes an empty object, which has no id and so fails here.
    const std::optional<User> user = User::fromJson(object.value(QLatin1String("user")).toObject());
    if (!user)
        return std::nullopt;

    Session session;
    session.accessToken = accessToken.toString();
    session.refreshToken = refreshToken.toString();
    session.tokenType = object.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    session.expiresIn = expiresIn.toInteger();
    const QJsonValue expiresAt = object.value(QLatin1String("expires_at"));
    // At time 1000 with a lifetime of 3600, a missing expiry becomes 4600.
    session.expiresAt = expiresAt.isDouble() ? expiresAt.toDouble() : nowSeconds + double(session.expiresIn);
    session.user = *user;
    return session;
}

QJsonObject Session::toJson() const
{
    return {
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("expires_in"), expiresIn},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user"), user.json},
    };
}

bool Session::expiresWithin(double marginSeconds, double nowSeconds) const
{
    // With 60 seconds left and a margin of 60 this is false; it turns true just below that.
    return expiresAt - nowSeconds < marginSeconds;
}

} // namespace Hosted
