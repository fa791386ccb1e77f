#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace Server {

//! HS256 JSON Web Tokens signed with one secret.
class Jwt
{
public:
    explicit Jwt(QByteArray secret);

    QByteArray sign(const QJsonObject &claims) const;

    enum class Failure { None, Malformed, BadSignature, Expired, NoExpiry };
    struct Verified {
        Failure failure = Failure::None;
        QJsonObject claims;
    };
    //! Checks shape, algorithm, signature and `exp` against \a nowSeconds: a token without a
    //! numeric `exp` never expires, so it is refused.
    Verified verify(const QByteArray &token, qint64 nowSeconds) const;

private:
    QByteArray signature(const QByteArray &signingInput) const;
    QByteArray m_secret;
};

} // namespace Server
