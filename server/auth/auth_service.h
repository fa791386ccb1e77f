#pragma once

#include "http/http_server.h"
#include "jwt.h"
#include "sign_in_throttle.h"
#include "http/rate_limiter.h"

#include <QJsonObject>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace Server {

class Database;

//! Who a request comes from: a signed-in user, or nobody (the project key alone).
struct Caller {
    QString userId; //!< empty for an anonymous caller
    QString email;
    bool isUser() const { return !userId.isEmpty(); }
};

//! A new account's profile; empty fields take the sign-up defaults.
struct NewProfile {
    QString name, shortName, initials, tint, title;
};

//! The authentication service (`/auth/v1`): accounts, sessions, rotating refresh
//! tokens and HS256 access tokens. Passwords are hashed off the event loop; failed sign-ins slow
//! further ones for their address, and sign-ups are limited per address.
class AuthService
{
public:
    AuthService(Database &db, QByteArray jwtSecret, QString issuer);

    HttpResult handle(const HttpRequest &request, const QString &path);

    //! Creates a confirmed account and its profile; returns the user id. Throws
    //! HttpError when the address is taken or the password too weak.
    QString createUser(const QString &email, const QString &password, const NewProfile &profile = {});
    //! Creates a confirmed account for a sign-up from \a request: counted against the sign-up limit,
    //! the password hashed off the event loop. Throws, or fails with, the HttpError in \a request's form.
    QFuture<QString> signUpUser(const HttpRequest &request, const QString &email, const QString &password);

    //! The caller of a data request from its `Authorization` header. A missing
    //! header or the project key is anonymous; a bad or expired token throws the
    //! data service's HttpError (PGRST301 / PGRST303).
    Caller restCaller(const HttpRequest &request) const;

    //! The project's public client key: a token with the `anon` role.
    QByteArray anonKey() const;
    //! Access-token lifetime in seconds (default 3600).
    void setAccessTokenLifetime(int seconds) { m_lifetime = seconds; }
    //! Slows sign-ins after failures as \a limits say, counting afresh.
    void setSignInLimits(SignInLimits limits) { m_signIns = SignInThrottle(limits); }
    //! Limits sign-ups per e-mail address, counting afresh.
    void setSignUpLimit(RateLimit perEmail) { m_signUps = RateLimiter(perEmail); }
    static constexpr RateLimit defaultSignUps{100, std::chrono::minutes(5)};
    const Jwt &jwt() const { return m_jwt; }

private:
    HttpResult signUp(const HttpRequest &request);
    HttpResult signIn(const HttpRequest &request, const QJsonObject &body);
    //! \a value, given after \a delay on the database's thread.
    QFuture<bool> later(std::chrono::milliseconds delay, bool value);
    HttpResult token(const HttpRequest &request);
    //! Throws 429 when \a email has used up its sign-ups.
    void countSignUp(const HttpRequest &request, const QString &email);
    //! \a email trimmed and in lower case; throws (in \a request's form) when it or \a password can't make an account.
    QString checkNewAccount(const HttpRequest &request, const QString &email, const QString &password) const;
    //! Inserts the account and its profile; throws when the address was taken meanwhile.
    QString insertUser(const HttpRequest &request, const QString &email, const QByteArray &hash, const NewProfile &profile);
    HttpReply logout(const HttpRequest &request);
    HttpReply user(const HttpRequest &request);

    QJsonObject userJson(const QString &userId);
    HttpReply session(const QString &userId, const QString &sessionId);
    QByteArray newRefreshToken(const QString &sessionId);
    //! The verified claims of the request's bearer token; throws the auth error.
    QJsonObject bearerClaims(const HttpRequest &request) const;

    Database &m_db;
    Jwt m_jwt;
    QString m_issuer;
    int m_lifetime = 3600;
    QByteArray m_dummyHash;
    SignInThrottle m_signIns;
    RateLimiter m_signUps{defaultSignUps};
    //! Runs the password hashing; what follows a hash continues on the database's thread.
    std::unique_ptr<QThreadPool> m_hashing = std::make_unique<QThreadPool>();
};

//! An error body of the authentication service in the form the request asked for
//! (`{"code","message"}` with `X-Supabase-Api-Version`, else the legacy form).
HttpError authError(const HttpRequest &request, int status, const QString &code, const QString &message,
                    const QJsonObject &extra = {});

//! A data-service error body `{"code","details","hint","message"}`.
HttpError restError(int status, const QString &code, const QString &message, const QJsonValue &details = {},
                    const QJsonValue &hint = {});

//! ISO-8601 UTC text with `Z`, as the authentication service writes times.
QString isoTime(qint64 micros);

} // namespace Server
