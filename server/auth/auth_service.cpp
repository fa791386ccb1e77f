/*
 * Serves sign-up, sign-in, token refresh, logout and user lookup over HTTP, and tells the data
 * endpoints who is calling. Password hashing and checking for HTTP requests run on the small
 * m_hashing pool, and the results continue on the thread of m_db, where rows are written. Sign-up,
 * password sign-in and refresh all end in session(), which signs a short-lived access token and
 * stores a new refresh token, so they call it inside a transaction that they commit themselves.
 * bearerClaims() and restCaller() check the access token on later requests, each answering in the
 * error format of its own API. Addresses are trimmed and lowercased before lookup or storage, so
 * the same address always reaches the same row.
 */
#include "auth_service.h"

#include "database/database.h"
#include "rest/values.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QtConcurrentRun>

#include <sodium.h>

#include <algorithm>

namespace Server {

namespace {

// Clients that send this version or a later one get the newer error body in authError().
// Year-month-day strings of equal length sort in time order, so a plain string comparison is
// enough.
const QString apiVersion = QStringLiteral("2024-01-01");

QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The result is a self-describing string holding the salt and the cost settings, so nothing else
// needs storing, and hashing the same password twice gives different strings. It ends with a zero
// byte, which is where the QByteArray copy stops. This blocks for the whole computation;
// signUpUser() therefore runs it on the pool.
QByteArray hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory hashing a password");
    return QByteArray(out);
}

// Two hashes of one password differ by their salt, so they can't be compared directly: the check
// reads salt and cost from the stored hash and computes again.
bool passwordMatches(const QByteArray &hash, const QByteArray &password)
{
    return crypto_pwhash_str_verify(hash.constData(), password.constData(), quint64(password.size())) == 0;
}

// Unlike a password hash this has no salt, so equal tokens give equal text and a token can be
// found by a WHERE on its hash. The result is 64 hex characters.
QByteArray tokenHash(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

// An empty body, malformed JSON and valid JSON that isn't an object, such as an array, all end in
// the same 400.
QJsonObject bodyObject(const HttpRequest &request)
{
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    if (!doc.isObject())
        throw authError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    return doc.object();
}

// Takes the first letter or digit of the first two words, where anything but letters and digits
// separates words: "front-desk 2" gives "FD", "desk" gives "D". Skipping empty parts is what makes
// word.at(0) valid. A name without letters or digits gives "?".
QString initialsOf(const QString &name)
{
    const QStringList words = name.split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
    QString initials;
    for (const QString &word : words.mid(0, 2))
        initials += word.at(0).toUpper();
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

//! Control, format (zero-width, direction), separator, unassigned and private characters, and
//! the other code points that render as nothing: two addresses must not look alike.
bool isInvisible(char32_t c)
{
    // Some of these count as letters or marks by Unicode category, such as U+3164, and would pass
    // the switch below, so they are listed by range. Both ends of a range are included.
    static constexpr std::pair<char32_t, char32_t> ignorable[] = {
        {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFFA0, 0xFFA0}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
    for (const auto &[first, last] : ignorable) {
        if (c >= first && c <= last)
            return true;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    // This includes the ordinary space, so an address with a space anywhere is refused.
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Whole code points are needed here: in UTF-16 a character above U+FFFF is two surrogates, and
    // isInvisible() would refuse each of them.
    const QList<uint> codePoints = email.toUcs4();
    return pattern.match(email).hasMatch()
        && std::none_of(codePoints.begin(), codePoints.end(), [](uint c) { return isInvisible(char32_t(c)); });
}

} // namespace

// Builds the error and leaves the throw to the caller. The fields of extra go in first, so a
// standard field of the same name replaces them.
HttpError authError(const HttpRequest &request, int status, const QString &code, const QString &message,
                    const QJsonObject &extra)
{
    QJsonObject body = extra;
    HttpReply reply;
    reply.status = status;
    // An empty version sorts before any date, so a request that names none gets the older body.
    if (QString::fromLatin1(request.header("x-supabase-api-version")) >= apiVersion) {
        body.insert("code", code);
        body.insert("message", message);
        reply.setHeader("X-Supabase-Api-Version", apiVersion.toLatin1());
        reply.setHeader("x-sb-error-code", code.toLatin1());
    } else {
        // In the older body "code" is the numeric HTTP status and the text code moves to
        // "error_code"; in the newer one "code" is the text itself.
        body.insert("code", status);
        body.insert("error_code", code);
        body.insert("msg", message);
    }
    reply.body = toJson(body);
    return HttpError(reply);
}

// Undefined details or hint become JSON null, because an undefined value would leave its key out
// of the object. The body thus has all four keys each time.
HttpError restError(int status, const QString &code, const QString &message, const QJsonValue &details,
                    const QJsonValue &hint)
{
    const QJsonObject body{{"code", code},
                           {"message", message},
                           {"details", details.isUndefined() ? QJsonValue() : details},
                           {"hint", hint.isUndefined() ? QJsonValue() : hint}};
    return HttpError(HttpReply::json(status, toJson(body)));
}

// Database times are microseconds, and the division drops what is below a millisecond: 1234567
// becomes 1234 ms, written as 1.234 seconds in UTC.
QString isoTime(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

AuthService::AuthService(Database &db, QByteArray jwtSecret, QString issuer)
    : m_db(db)
    , m_jwt(std::move(jwtSecret))
    , m_issuer(std::move(issuer))
{
    // Must come before the first hashPassword() call below. A result of 1 means the library was
    // already started, so only negative values are failures.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium can't start");
    // Unknown addresses are checked against this hash, so they take as long as wrong passwords.
    m_dummyHash = hashPassword(QUuid::createUuid().toString());
    // Each hash takes tens of megabytes: a few at a time, the rest wait their turn.
    m_hashing->setMaxThreadCount(2);
}

// Counts by the exact text given, so the caller must pass the trimmed, lowercase address, as
// signUpUser() does; otherwise spellings of one address would count apart.
void AuthService::countSignUp(const HttpRequest &request, const QString &email)
{
    if (!m_signUps.allow(email))
        throw authError(request, 429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
}

// Both times are fixed, not taken from the clock, so the claims stay the same from call to call.
// The token has no "sub": restCaller() turns it into the anonymous caller, while bearerClaims()
// refuses it.
QByteArray AuthService::anonKey() const
{
    return m_jwt.sign({{"iss", m_issuer}, {"role", "anon"}, {"iat", 1700000000}, {"exp", 4102444800LL}});
}

// Path and method must both match, so a known path with another method also ends in the 404.
HttpResult AuthService::handle(const HttpRequest &request, const QString &path)
{
    if (path == QLatin1String("signup") && request.method == "POST")
        return signUp(request);
    if (path == QLatin1String("token") && request.method == "POST")
        return token(request);
    if (path == QLatin1String("logout") && request.method == "POST")
        return logout(request);
    if (path == QLatin1String("user") && request.method == "GET")
        return user(request);
    throw authError(request, 404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// Writes nothing and returns the normalised address, which callers must use from then on in place
// of what was typed. The checks run from cheap to costly, with the database last.
QString AuthService::checkNewAccount(const HttpRequest &request, const QString &emailIn, const QString &password) const
{
    const QString email = emailIn.trimmed().toLower();
    if (!validEmail(email))
        throw authError(request, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unable to validate email address: invalid format"));
    if (password.size() < 6)
        throw authError(request, 422, QStringLiteral("weak_password"),
                        QStringLiteral("Password should be at least 6 characters."),
                        {{"weak_password", QJsonObject{{"reasons", QJsonArray{"length"}}}}});
    if (!m_db.scalar(QStringLiteral("SELECT id FROM auth_users WHERE email = ?"), {email}).isNull())
        throw authError(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    return email;
}

// Creates an account without an HTTP request: it isn't counted by countSignUp(), opens no session,
// and hashes on the calling thread, which waits for it.
QString AuthService::createUser(const QString &email, const QString &password, const NewProfile &profile)
{
    const HttpRequest none;
    return insertUser(none, checkNewAccount(none, email, password), hashPassword(password), profile);
}

QString AuthService::insertUser(const HttpRequest &request, const QString &email, const QByteArray &hash,
                                const NewProfile &profile)
{
    // Checked again although checkNewAccount() did so: during a sign-up the hash is computed on
    // another thread in between, and a second sign-up for the same address may have finished
    // meanwhile.
    if (!m_db.scalar(QStringLiteral("SELECT id FROM auth_users WHERE email = ?"), {email}).isNull())
        throw authError(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    const qint64 now = Database::nowMicros();
    // The user and the profile belong together, so they are committed as one.
    Transaction transaction(m_db);
    const QString id = m_db.insertRow(*Schema::instance().table("auth_users"),
                                      {{"email", email},
                                       {"encrypted_password", QString::fromLatin1(hash)},
                                       {"user_metadata", QStringLiteral("{}")},
                                       {"email_confirmed_at", now}})
                           .value("id")
                           .toString();
    // Without a name, the part before the @ serves: "front.desk" becomes the name, and
    // initialsOf() makes "FD" of it.
    const QString name = profile.name.isEmpty() ? email.section(u'@', 0, 0) : profile.name;
    // The profile takes the id of the user row just inserted, so one id finds both.
    m_db.insertRow(*Schema::instance().table("profiles"),
                   {{"id", id},
                    {"name", name},
                    {"short", Values::nonNull(profile.shortName)},
                    {"initials", profile.initials.isEmpty() ? initialsOf(name) : profile.initials},
                    {"tint", profile.tint.isEmpty() ? QStringLiteral("st-blue") : profile.tint},
                    {"title", Values::nonNull(profile.title)}});
    transaction.commit();
    return id;
}

// Counting comes first, so attempts refused by checkNewAccount() count too. Both calls throw
// directly, before any future exists; a failure in hashing or insertUser() arrives through the
// returned future instead.
QFuture<QString> AuthService::signUpUser(const HttpRequest &request, const QString &given, const QString &password)
{
    countSignUp(request, given.trimmed().toLower());
    const QString email = checkNewAccount(request, given, password);
    // The continuation has m_db as its context, so it runs on that object's thread and not on the
    // pool. It outlives this call, which is why request and email are captured by copy.
    return QtConcurrent::run(m_hashing.get(), hashPassword, password)
        .then(&m_db, [this, request, email](const QByteArray &hash) { return insertUser(request, email, hash, {}); });
}

HttpResult AuthService::signUp(const HttpRequest &request)
{
    const QJsonObject body = bodyObject(request);
    const QString email = body.value("email").toString();
    if (email.isEmpty())
        throw authError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    // A missing password reads as an empty string and fails the length check. If sign-up fails,
    // this continuation is skipped and the error passes on to the result.
    return signUpUser(request, email, body.value("password").toString()).then(&m_db, [this](const QString &userId) {
        // The account is already committed by insertUser(). This transaction covers the session
        // row and the refresh token that session() adds for it.
        Transaction transaction(m_db);
        const QString sessionId =
            m_db.insertRow(*Schema::instance().table("auth_sessions"), {{"user_id", userId}}).value("id").toString();
        HttpReply reply = session(userId, sessionId);
        transaction.commit();
        return reply;
    });
}

HttpResult AuthService::signIn(const HttpRequest &request, const QJsonObject &body)
{
    const QString email = body.value("email").toString().trimmed().toLower();
    if (email.isEmpty())
        throw authError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT id, encrypted_password FROM auth_users WHERE email = ?"), {email});
    const bool found = query.next();
    // Stays empty for an unknown address; the continuation relies on that to refuse it.
    const QString userId = found ? query.value(0).toString() : QString();
    const QByteArray hash = found ? query.value(1).toString().toLatin1() : m_dummyHash;
    QFuture<bool> matches = QtConcurrent::run(m_hashing.get(), passwordMatches, hash, body.value("password").toString().toUtf8());
    // The delay is read before this attempt's outcome is known and holds back right and wrong
    // passwords alike. later() itself returns a future, so unwrap() flattens the nested result.
    // The wait uses a timer, so it occupies no pool thread.
    if (const std::chrono::milliseconds delay = m_signIns.delayFor(email); delay.count() > 0)
        matches = matches.then(&m_db, [this, delay](bool matched) { return later(delay, matched); }).unwrap();
    return matches.then(&m_db, [this, request, userId, email](bool matched) {
        // Unknown address and wrong password give the same answer. The userId test also means that
        // a match against the dummy hash could not sign anyone in.
        if (userId.isEmpty() || !matched) {
            m_signIns.failed(email);
            throw authError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        }
        m_signIns.succeeded(email);
        Transaction transaction(m_db);
        m_db.exec(QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"), {Database::nowMicros(), userId});
        const QString sessionId =
            m_db.insertRow(*Schema::instance().table("auth_sessions"), {{"user_id", userId}}).value("id").toString();
        HttpReply reply = session(userId, sessionId);
        transaction.commit();
        return reply;
    });
}

// Gives a future that yields value after delay without blocking a thread. The timer's lambda
// shares ownership of the promise, because a promise destroyed before finish() cancels its future.
QFuture<bool> AuthService::later(std::chrono::milliseconds delay, bool value)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QTimer::singleShot(delay, &m_db, [promise, value] {
        promise->addResult(value);
        promise->finish();
    });
    return promise->future();
}

// The grant type comes from the query string and the credentials from the JSON body. The body is
// parsed first, so a malformed one is reported even when the grant type is unknown.
HttpResult AuthService::token(const HttpRequest &request)
{
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    const QJsonObject body = bodyObject(request);
    if (grant == QLatin1String("password"))
        return signIn(request, body);
    if (grant == QLatin1String("refresh_token")) {
        const QByteArray token = body.value("refresh_token").toString().toUtf8();
        Transaction transaction(m_db);
        // The LEFT JOIN still finds a token whose session row is gone; user_id is then null, which
        // gives session_not_found below and not "token not found".
        QSqlQuery query = m_db.exec(QStringLiteral("SELECT t.session_id, t.revoked, s.user_id FROM auth_refresh_tokens t "
                                                   "LEFT JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?"),
                                    {QString::fromLatin1(tokenHash(token))});
        // next() must succeed before any value is read, since it moves the query onto the row.
        if (token.isEmpty() || !query.next())
            throw authError(request, 400, QStringLiteral("refresh_token_not_found"),
                            QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        const QString sessionId = query.value(0).toString();
        if (query.value(1).toBool()) {
            // A reused token may be a stolen one: the whole session ends.
            m_db.exec(QStringLiteral("DELETE FROM auth_sessions WHERE id = ?"), {sessionId});
            // Commit before the throw, so that the deletion is kept although the request fails.
            transaction.commit();
            throw authError(request, 400, QStringLiteral("refresh_token_already_used"),
                            QStringLiteral("Invalid Refresh Token: Already Used"));
        }
        if (query.value(2).isNull())
            throw authError(request, 400, QStringLiteral("session_not_found"),
                            QStringLiteral("Invalid Refresh Token: No Valid Session Found"));
        const QString userId = query.value(2).toString();
        // The used token is marked, not deleted, so that the revoked check above can recognise it
        // if it comes again.
        m_db.exec(QStringLiteral("UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ?"),
                  {QString::fromLatin1(tokenHash(token))});
        // The session id stays the same and only the tokens are new. Revoking the old token and
        // storing its successor share one transaction, so neither is committed without the other.
        HttpReply reply = session(userId, sessionId);
        transaction.commit();
        return reply;
    }
    throw authError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("unsupported_grant_type"));
}

// Checks the token alone: whether its user or session still exists is left to callers, as in
// user(). The 7 passed to mid() is the length of "Bearer ".
QJsonObject AuthService::bearerClaims(const HttpRequest &request) const
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw authError(request, 401, QStringLiteral("no_authorization"),
                        QStringLiteral("This endpoint requires a valid Bearer token"));
    const Jwt::Verified verified = m_jwt.verify(authorization.mid(7).trimmed(), QDateTime::currentSecsSinceEpoch());
    if (verified.failure == Jwt::Failure::Expired)
        throw authError(request, 403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"));
    if (verified.failure == Jwt::Failure::NoExpiry)
        throw authError(request, 403, QStringLiteral("bad_jwt"),
                        QStringLiteral("invalid JWT: unable to parse or verify signature, token is missing required claim: exp"));
    // A valid signature isn't enough: the token must name a user, so the anonymous key ends here
    // as well.
    if (verified.failure != Jwt::Failure::None || verified.claims.value("sub").toString().isEmpty())
        throw authError(request, 403, QStringLiteral("bad_jwt"),
                        QStringLiteral("invalid JWT: unable to parse or verify signature, signature is invalid"));
    return verified.claims;
}

// Both ids come from the verified token, so callers can end only sessions of their own user.
// "others" keeps the current session, and an empty scope means "local". Deleting no row still
// answers 204, so logging out twice is no error.
HttpReply AuthService::logout(const HttpRequest &request)
{
    const QJsonObject claims = bearerClaims(request);
    const QString scope = request.queryValue(QStringLiteral("scope"));
    const QString userId = claims.value("sub").toString();
    const QString sessionId = claims.value("session_id").toString();
    if (scope == QLatin1String("global"))
        m_db.exec(QStringLiteral("DELETE FROM auth_sessions WHERE user_id = ?"), {userId});
    else if (scope == QLatin1String("others"))
        m_db.exec(QStringLiteral("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?"), {userId, sessionId});
    else if (scope.isEmpty() || scope == QLatin1String("local"))
        m_db.exec(QStringLiteral("DELETE FROM auth_sessions WHERE id = ?"), {sessionId});
    else
        throw authError(request, 400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported logout scope \"%1\"").arg(scope.left(40)));
    return HttpReply::empty(204);
}

HttpReply AuthService::user(const HttpRequest &request)
{
    const QJsonObject claims = bearerClaims(request);
    const QString userId = claims.value("sub").toString();
    const QJsonObject user = userJson(userId);
    if (user.isEmpty())
        throw authError(request, 403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
    // The token can outlive its session, for instance after a logout elsewhere, so the session row
    // is looked up too.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM auth_sessions WHERE id = ?"), {claims.value("session_id").toString()}).isNull())
        throw authError(request, 403, QStringLiteral("session_not_found"),
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
    return HttpReply::json(200, toJson(user));
}

// Returns an empty object for an unknown id, which user() tests for. Values are read by position,
// so the order of the SELECT columns must match the indexes below.
QJsonObject AuthService::userJson(const QString &userId)
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT email, user_metadata, email_confirmed_at, last_sign_in_at, "
                                               "created_at, updated_at FROM auth_users WHERE id = ?"),
                                {userId});
    if (!query.next())
        return {};
    QJsonObject user{{"id", userId},
                     {"aud", "authenticated"},
                     {"role", "authenticated"},
                     {"email", query.value(0).toString()},
                     {"phone", ""},
                     {"app_metadata", QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}},
                     {"user_metadata", QJsonDocument::fromJson(query.value(1).toByteArray()).object()},
                     {"identities", QJsonArray()},
                     {"created_at", isoTime(query.value(4).toLongLong())},
                     {"updated_at", isoTime(query.value(5).toLongLong())},
                     {"is_anonymous", false}};
    // Times that are null in the database are left out of the object, not sent as null.
    if (!query.value(2).isNull()) {
        user.insert("email_confirmed_at", isoTime(query.value(2).toLongLong()));
        user.insert("confirmed_at", isoTime(query.value(2).toLongLong()));
    }
    if (!query.value(3).isNull())
        user.insert("last_sign_in_at", isoTime(query.value(3).toLongLong()));
    return user;
}

// Only the hash is stored, so the returned text is the one chance to hand the token to the client.
// 24 random bytes give 32 URL-safe characters, with no padding to drop as 24 divides by 3.
QByteArray AuthService::newRefreshToken(const QString &sessionId)
{
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    m_db.exec(QStringLiteral("INSERT INTO auth_refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)"),
              {QString::fromLatin1(tokenHash(token)), sessionId, Database::nowMicros()});
    return token;
}

// The session row must exist already and the caller commits, because this also inserts a refresh
// token. The user is read anew, so a refresh picks up changes to address or metadata.
HttpReply AuthService::session(const QString &userId, const QString &sessionId)
{
    const QJsonObject user = userJson(userId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The same value goes into the token's "exp" and the reply's "expires_at", so the client's
    // idea of the expiry matches what verification will use.
    const qint64 expiresAt = now + m_lifetime;
    const QJsonObject claims{{"iss", m_issuer},
                             {"sub", userId},
                             {"aud", "authenticated"},
                             {"exp", expiresAt},
                             {"iat", now},
                             {"email", user.value("email")},
                             {"phone", ""},
                             {"app_metadata", user.value("app_metadata")},
                             {"user_metadata", user.value("user_metadata")},
                             {"role", "authenticated"},
                             {"aal", "aal1"},
                             {"amr", QJsonArray{QJsonObject{{"method", "password"}, {"timestamp", now}}}},
                             {"session_id", sessionId},
                             {"is_anonymous", false}};
    const QJsonObject body{{"access_token", QString::fromLatin1(m_jwt.sign(claims))},
                           {"token_type", "bearer"},
                           {"expires_in", m_lifetime},
                           {"expires_at", expiresAt},
                           {"refresh_token", QString::fromLatin1(newRefreshToken(sessionId))},
                           {"user", user}};
    return HttpReply::json(200, toJson(body));
}

// No header and the anonymous key both give an empty Caller; a header that is present but unusable
// is a 401, not a fall back to anonymous. The answer rests on the token alone, with no database
// lookup.
Caller AuthService::restCaller(const HttpRequest &request) const
{
    const QByteArray authorization = request.header("authorization");
    if (authorization.isEmpty())
        return {};
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw restError(401, QStringLiteral("PGRST301"), QStringLiteral("Expected a Bearer token"));
    const Jwt::Verified verified = m_jwt.verify(authorization.mid(7).trimmed(), QDateTime::currentSecsSinceEpoch());
    // Expiry gets its own code and a WWW-Authenticate header, so a client can tell it from a bad
    // token and refresh.
    if (verified.failure == Jwt::Failure::Expired) {
        HttpError error = restError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
        HttpReply reply = error.reply();
        reply.setHeader("WWW-Authenticate", R"(Bearer error="invalid_token", error_description="JWT expired")");
        throw HttpError(reply);
    }
    if (verified.failure == Jwt::Failure::NoExpiry)
        throw restError(401, QStringLiteral("PGRST301"), QStringLiteral("The JWT has no exp claim"));
    if (verified.failure != Jwt::Failure::None)
        throw restError(401, QStringLiteral("PGRST301"), QStringLiteral("JWSError JWSInvalidSignature"));
    // Claims are read only after every verification failure has been thrown.
    const QString role = verified.claims.value("role").toString();
    if (role == QLatin1String("anon"))
        return {};
    const QString userId = verified.claims.value("sub").toString();
    if (role != QLatin1String("authenticated") || userId.isEmpty())
        throw restError(401, QStringLiteral("PGRST301"), QStringLiteral("The token's role is not allowed"));
    // The address is the one signed into the token, so a changed address appears here only with
    // the next token.
    return {userId, verified.claims.value("email").toString()};
}

} // namespace Server
