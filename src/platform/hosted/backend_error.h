#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QNetworkReply;

namespace Hosted {

//! A failed call to the backend: the transport's failure, or the service's refusal with
//! its own code and message.
//!
//! what() is for logs and never holds tokens; userMessage() is the text for people,
//! the server's message as it stands (e.g. "Invalid login credentials").
class BackendError : public std::runtime_error
{
public:
    enum Kind {
        Network,
        Timeout,
        Cancelled,
        BadRequest,
        Unauthorized,
        Forbidden,
        NotFound,
        Conflict,
        RateLimited,
        Server,
        BadResponse,
    };

    BackendError(Kind kind, int httpStatus, QString code, QString message,
                 QString details = {}, QString hint = {});

    //! The error of a finished reply that failed: its HTTP status with the service's
    //! error body (auth, PostgREST or gateway form), or the transport failure.
    static BackendError fromReply(const QNetworkReply &reply, const QByteArray &body);
    //! The error of a call that needs a session while nobody is signed in.
    static BackendError sessionMissing();
    //! The kind an HTTP status stands for.
    static Kind kindOf(int httpStatus);

    Kind kind() const { return m_kind; }
    //! The HTTP status, or 0 when no reply arrived.
    int httpStatus() const { return m_httpStatus; }
    //! The service's error code ("invalid_credentials", "PGRST116", "23505"), or empty.
    QString code() const { return m_code; }
    QString details() const { return m_details; }
    QString hint() const { return m_hint; }
    QString userMessage() const { return m_message; }
    //! True when the service answered and turned the request down: a 4xx status other than
    //! a time-out (408) or too many requests (429), which are no answer about the request.
    bool isRefusal() const;

private:
    Kind m_kind;
    int m_httpStatus;
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
};

} // namespace Hosted
