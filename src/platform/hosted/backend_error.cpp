/*
 * Turns a failed call into one exception type that carries a kind, an HTTP status, and the
 * service's code and texts. fromReply() first separates transport failures, which have no HTTP
 * status, from answered requests, then picks code and message out of several JSON error shapes and
 * maps the status through kindOf(). Callers such as Auth branch on kind() and isRefusal(), while
 * what() is composed once at construction.
 */
#include "platform/hosted/backend_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace Hosted {

namespace {

// Status 0 reads as "no reply". For example 400, "invalid_credentials" and "Invalid login
// credentials" give "HTTP 400 invalid_credentials: Invalid login credentials".
QString describe(int httpStatus, const QString &code, const QString &message)
{
    QString text = httpStatus ? QStringLiteral("HTTP %1").arg(httpStatus) : QStringLiteral("no reply");
    if (!code.isEmpty())
        text += QLatin1Char(' ') + code;
    return text + QStringLiteral(": ") + message;
}

// Key order is priority: a value that is missing, empty or not a string passes the turn to the
// next key.
QString firstText(const QJsonObject &object, std::initializer_list<QLatin1String> keys)
{
    for (const QLatin1String key : keys) {
        const QJsonValue value = object.value(key);
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return {};
}

} // namespace

// The base class is initialized before the members, so describe() reads code and message before
// they are moved from.
BackendError::BackendError(Kind kind, int httpStatus, QString code, QString message,
                           QString details, QString hint)
    : std::runtime_error(describe(httpStatus, code, message).toStdString())
    , m_kind(kind)
    , m_httpStatus(httpStatus)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
{
}

// Status 0 keeps isRefusal() false, so this error by itself never makes Auth drop a session.
BackendError BackendError::sessionMissing()
{
    return BackendError(Unauthorized, 0, QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"));
}

// The kind is tested besides the status because they can differ: HTTP 400 with an inner "429" is
// RateLimited, hence no refusal.
bool BackendError::isRefusal() const
{
    return m_httpStatus >= 400 && m_httpStatus < 500 && m_kind != Timeout && m_kind != RateLimited;
}

BackendError::Kind BackendError::kindOf(int httpStatus)
{
    switch (httpStatus) {
    case 401: return Unauthorized;
    case 403: return Forbidden;
    case 404: return NotFound;
    case 408: return Timeout;
    case 409: return Conflict;
    case 429: return RateLimited;
    default: break;
    }
    // Statuses without a case fall into ranges, the higher tested first: 503 is Server, 422
    // BadRequest, and 302 BadResponse.
    if (httpStatus >= 500)
        return Server;
    if (httpStatus >= 400)
        return BadRequest;
    return BadResponse;
}

BackendError BackendError::fromReply(const QNetworkReply &reply, const QByteArray &body)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        Kind kind = Network;
        if (reply.error() == QNetworkReply::TimeoutError)
            kind = Timeout;
        else if (reply.error() == QNetworkReply::OperationCanceledError)
            kind = Cancelled;
        return BackendError(kind, 0, {}, reply.errorString());
    }

    // Auth answers {"code":"…","message":"…"} (or the legacy {"error_code","msg"} and the
    // OAuth {"error","error_description"}); PostgREST {"code","message","details","hint"};
    // storage {"statusCode","code","error","message"} with HTTP 400 and the real status as text.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // A "code" that is not a string, such as a number, is passed over in favour of "error_code".
    const QJsonValue code = object.value(QLatin1String("code"));
    QString codeText = code.isString() ? code.toString() : firstText(object, {QLatin1String("error_code")});
    // "error" is a code only beside "error_description"; without it, it may be the message text,
    // read below.
    if (codeText.isEmpty() && object.contains(QLatin1String("error_description")))
        codeText = firstText(object, {QLatin1String("error")});
    QString message = firstText(object, {QLatin1String("msg"), QLatin1String("message"),
                                         QLatin1String("error_description"), QLatin1String("error")});
    // A body that is not a JSON object, such as a gateway's HTML page, leaves every field empty
    // and ends here.
    if (message.isEmpty()) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        message = reason.isEmpty() ? QStringLiteral("The server said %1.").arg(status) : reason;
    }
    const auto text = [&object](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    bool hasInnerStatus = false;
    const int innerStatus = text("statusCode").toInt(&hasInnerStatus);
    // The inner status changes only the kind: HTTP 400 with "statusCode":"404" becomes NotFound
    // while httpStatus() stays 400.
    const Kind kind = kindOf(hasInnerStatus && status == 400 ? innerStatus : status);
    return BackendError(kind, status, codeText, message, text("details"), text("hint"));
}

} // namespace Hosted
