/*
 * Runs one HTTP request at a time for the tests and returns when it has finished: send builds the
 * request, waits in a local event loop and copies the answer into a plain Reply. signIn goes
 * through send and stores the token it gets, which later requests carry as their bearer. The code
 * and message helpers parse the body anew at each call.
 */
#include "http_client.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>

QByteArray jsonBody(const QJsonValue &value)
{
    // A value that is neither an object nor an array is written as an empty array, "[]".
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

QByteArray HttpClient::Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpClient::Reply::code() const
{
    const QJsonValue code = json().object().value("code");
    // A numeric code such as 404 becomes "404"; a body that is not JSON gives an empty string.
    return code.isDouble() ? QString::number(code.toInt()) : code.toString();
}

QString HttpClient::Reply::message() const
{
    return json().object().value("message").toString();
}

HttpClient::HttpClient(QUrl base, QByteArray apiKey)
    : m_base(std::move(base))
    , m_apiKey(std::move(apiKey))
{
}

HttpClient::Reply HttpClient::send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                   const QList<std::pair<QByteArray, QByteArray>> &extra)
{
    QNetworkRequest request(QUrl(m_base.toString() + pathAndQuery, QUrl::StrictMode));
    request.setRawHeader("apikey", m_apiKey);
    request.setRawHeader("Authorization", "Bearer " + (m_token.isEmpty() ? m_apiKey : m_token));
    if (method != "GET")
        request.setRawHeader("Content-Type", "application/json");
    // Set last, so an extra header replaces a default one of the same name.
    for (const auto &[name, value] : extra)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    // Without an HTTP answer the attribute is missing and the status becomes 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.append({pair.first, pair.second});
    reply->deleteLater();
    return out;
}

HttpClient::Reply HttpClient::signIn(const QString &email, const QString &password)
{
    const QJsonObject body{{"email", email}, {"password", password}, {"gotrue_meta_security", QJsonObject()}};
    Reply reply = send("POST", "/auth/v1/token?grant_type=password", QJsonDocument(body).toJson(),
                       {{"X-Supabase-Api-Version", "2024-01-01"}});
    // A failed sign-in keeps the token from before.
    if (reply.status == 200)
        m_token = reply.json().object().value("access_token").toString().toUtf8();
    return reply;
}
