#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>
#include <utility>

//! The compact JSON text of an object or an array, as a request body.
QByteArray jsonBody(const QJsonValue &value);

//! A blocking HTTP client for driving the local server in tests.
class HttpClient
{
public:
    struct Reply {
        int status = 0;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
        //! The body's "code" member as text (auth and data errors).
        QString code() const;
        QString message() const;
    };

    HttpClient(QUrl base, QByteArray apiKey);

    //! Sends with `apikey`, the bearer (the user's token, else the key) and \a extra headers.
    Reply send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
               const QList<std::pair<QByteArray, QByteArray>> &extra = {});
    Reply get(const QString &pathAndQuery, const QList<std::pair<QByteArray, QByteArray>> &extra = {})
    {
        return send("GET", pathAndQuery, {}, extra);
    }

    //! Signs in with the password grant and keeps the access token; returns the reply.
    Reply signIn(const QString &email, const QString &password);
    void setToken(const QByteArray &token) { m_token = token; }
    QByteArray token() const { return m_token; }

private:
    std::unique_ptr<QNetworkAccessManager> m_network = std::make_unique<QNetworkAccessManager>();
    QUrl m_base;
    QByteArray m_apiKey, m_token;
};
