/*
 * Turns object operations into HTTP requests to the storage service and reads the replies. The
 * coroutines build a Request, suspend in the client's send() and resume with its Response;
 * upload() and remove() then check the shape of the returned JSON and throw BadResponse when it
 * does not fit. The client is held by reference, so it must outlive this object and its running
 * tasks.
 */
#include "platform/hosted/storage.h"

#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Hosted {

Storage::Storage(Client &client)
    : m_client(client)
{
}

QStringList Storage::objectPath(const QString &bucket, const QString &path) const
{
    // "a/b.pdf" becomes the segments "a" and "b.pdf" after the bucket, so its slashes stay
    // separators.
    return QStringList{QStringLiteral("storage"), QStringLiteral("v1"), QStringLiteral("object"), bucket}
           + path.split(QLatin1Char('/'));
}

// Parameters are taken by value because the coroutine may outlive the caller's arguments while it
// is suspended.
QCoro::Task<QString> Storage::upload(QString bucket, QString path, QByteArray data, UploadOptions options)
{
    Request request;
    request.verb = "POST";
    request.path = objectPath(bucket, path);
    request.setHeader("Content-Type", options.contentType);
    request.setHeader("Cache-Control", "max-age=" + QByteArray::number(options.cacheControl));
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = std::move(data);
    const Response response = co_await m_client.send(std::move(request));
    // A body that is not a JSON object yields an undefined value here and ends in the same error
    // as a missing key.
    const QJsonValue key = QJsonDocument::fromJson(response.body).object().value(QLatin1String("Key"));
    if (!key.isString())
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply names no object."));
    co_return key.toString();
}

QCoro::Task<QByteArray> Storage::download(QString bucket, QString path)
{
    Request request;
    request.path = objectPath(bucket, path);
    const Response response = co_await m_client.send(std::move(request));
    co_return response.body;
}

QCoro::Task<QStringList> Storage::remove(QString bucket, QStringList paths)
{
    Request request;
    request.verb = "DELETE";
    // The address names just the bucket; the paths travel in the body, so one request removes them
    // all.
    request.path = {QStringLiteral("storage"), QStringLiteral("v1"), QStringLiteral("object"), bucket};
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
                       .toJson(QJsonDocument::Compact);
    const Response response = co_await m_client.send(std::move(request));
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isArray())
        throw BackendError(BackendError::BadResponse, response.status, {}, QStringLiteral("The server's reply is not a list of objects."));
    QStringList removed;
    for (const QJsonValue &object : document.array())
        removed.append(object.toObject().value(QLatin1String("name")).toString());
    co_return removed;
}

std::optional<QUrl> Storage::publicUrl(const QString &backend, const QString &bucket, const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QUrl url(backend + QLatin1String("/storage/v1/object/public/") + bucket + QLatin1Char('/') + *path);
    // QUrl also accepts relative addresses as valid, so a backend given without a scheme has to be
    // caught by the further checks.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace Hosted
