#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Hosted {

//! The signed-in user as the authentication service describes it.
struct User
{
    //! The user's UUID in lower case.
    QString id;
    std::optional<QString> email;
    //! Every field the service sent.
    QJsonObject json;

    //! Nothing when the object has no id.
    static std::optional<User> fromJson(const QJsonObject &object);
    friend bool operator==(const User &, const User &) = default;
};

//! A session of the authentication service.
struct Session
{
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0;
    //! Expiry in seconds since 1970.
    double expiresAt = 0;
    User user;

    //! Reads the service's session reply (or a stored one). Nothing unless the access
    //! token, refresh token, lifetime and user are present; a missing expiry is
    //! computed from \a nowSeconds and the lifetime.
    static std::optional<Session> fromJson(const QJsonObject &object, double nowSeconds);
    QJsonObject toJson() const;

    //! True when the session expires within \a marginSeconds of \a nowSeconds.
    bool expiresWithin(double marginSeconds, double nowSeconds) const;

    friend bool operator==(const Session &, const Session &) = default;
};

//! A change of the authentication state.
struct AuthEvent
{
    enum Kind {
        //! The stored session (or none), reported first to every listener, expired or not.
        InitialSession,
        SignedIn,
        TokenRefreshed,
        SignedOut,
    };

    Kind kind = InitialSession;
    std::optional<Session> session;

    friend bool operator==(const AuthEvent &, const AuthEvent &) = default;
};

} // namespace Hosted

Q_DECLARE_METATYPE(Hosted::AuthEvent)
