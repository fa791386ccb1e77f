#pragma once

#include "http_server.h"
#include "jwt.h"

#include <QJsonObject>
#include <QString>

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
//! tokens and HS256 access tokens.
class AuthService
{
public:
    AuthService(Database &db, QByteArray jwtSecret, QString issuer);

    HttpReply handle(const HttpRequest &request, const QString &path);

    //! Creates a confirmed account and its profile; returns the user id. Throws
    //! HttpError when the address is taken or the password too weak.
    QString createUser(const QString &email, const QString &password, const NewProfile &profile = {});

    //! The caller of a data request from its `Authorization` header. A missing
    //! header or the project key is anonymous; a bad or expired token throws the
    //! data service's HttpError (PGRST301 / PGRST303).
    Caller restCaller(const HttpRequest &request) const;

    //! The project's public client key: a token with the `anon` role.
    QByteArray anonKey() const;
    //! Access-token lifetime in seconds (default 3600).
    void setAccessTokenLifetime(int seconds) { m_lifetime = seconds; }
    const Jwt &jwt() const { return m_jwt; }

private:
    HttpReply signUp(const HttpRequest &request);
    HttpReply token(const HttpRequest &request);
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
