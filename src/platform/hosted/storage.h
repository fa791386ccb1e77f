#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace Hosted {

class Client;

struct UploadOptions
{
    QByteArray contentType = "text/plain;charset=UTF-8";
    //! Seconds the object may be cached, sent as `max-age=<n>`.
    int cacheControl = 3600;
    //! Replace an existing object; without it an existing key is refused (409 in the error's code).
    bool upsert = false;
};

//! The storage service (`/storage/v1`) of a client's backend. Object paths are given as
//! stored ("<projectId>/blob-1/name.pdf"); each segment is percent-encoded on the way.
//! Failures throw BackendError: the service answers HTTP 400 and names the real status in
//! its body, which decides the error's kind (Conflict for an existing key, NotFound, …).
class Storage
{
public:
    explicit Storage(Client &client);

    //! Stores \a data at \a path in \a bucket; returns the object's key "<bucket>/<path>".
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray data, UploadOptions options = {});
    //! The object's bytes, read with the session's token.
    QCoro::Task<QByteArray> download(QString bucket, QString path);
    //! Removes the objects at \a paths; returns the paths the service removed (others were
    //! missing or not the caller's to remove).
    QCoro::Task<QStringList> remove(QString bucket, QStringList paths);

    //! The public address of an object in a public bucket: the backend address exactly as
    //! configured (a trailing slash stays), "/storage/v1/object/public/", the bucket, "/"
    //! and the path as stored. No value when the path is absent or empty, or the result
    //! is no address with a scheme and a host.
    static std::optional<QUrl> publicUrl(const QString &backend, const QString &bucket,
                                         const std::optional<QString> &path);

private:
    QStringList objectPath(const QString &bucket, const QString &path) const;

    Client &m_client;
};

} // namespace Hosted
