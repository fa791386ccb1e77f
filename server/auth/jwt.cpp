/*
 * Makes and checks HS256 tokens of three dot-joined parts: header, claims and signature. Signing
 * and verifying share one HMAC helper and the secret held by the object, so a token passes only
 * under the secret that signed it. Verifying returns a reason instead of throwing.
 */
#include "jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <sodium.h>

namespace Server {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(base64Url);
}

std::optional<QJsonObject> decodePart(const QByteArray &part)
{
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding
                                                                   | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

Jwt::Jwt(QByteArray secret)
    : m_secret(std::move(secret))
{
}

QByteArray Jwt::signature(const QByteArray &signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256)
        .toBase64(base64Url);
}

QByteArray Jwt::sign(const QJsonObject &claims) const
{
    const QByteArray input = encodePart({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + encodePart(claims);
    return input + '.' + signature(input);
}

Jwt::Verified Jwt::verify(const QByteArray &token, qint64 nowSeconds) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {Failure::Malformed, {}};
    // Both parts are parsed before the signature is known to match, so the failures up to that
    // check hand back empty claims.
    const auto header = decodePart(parts[0]);
    const auto claims = decodePart(parts[1]);
    if (!header || !claims || header->value("alg").toString() != QLatin1String("HS256"))
        return {Failure::Malformed, {}};
    const QByteArray expected = signature(parts[0] + '.' + parts[1]);
    // The lengths must be compared first, because sodium_memcmp reads the same number of bytes
    // from both sides. It takes constant time, so timing doesn't tell how much of a guess matched.
    if (expected.size() != parts[2].size()
        || sodium_memcmp(expected.constData(), parts[2].constData(), size_t(expected.size())) != 0)
        return {Failure::BadSignature, {}};
    const QJsonValue exp = claims->value("exp");
    if (!exp.isDouble())
        return {Failure::NoExpiry, *claims};
    // The expiry second itself counts as expired: with exp 1000, a check at 999 passes and one at
    // 1000 fails.
    if (qint64(exp.toDouble()) <= nowSeconds)
        return {Failure::Expired, *claims};
    return {Failure::None, *claims};
}

} // namespace Server
