#pragma once

#include "auth/auth_service.h"
#include "http/http_server.h"

#include <QString>

namespace Server {

class AccessRules;
class Database;

//! The storage service (`/storage/v1`): objects in the buckets `project-files` (members read,
//! editors write), `avatars`, `project-logos` and `workspace-logos` (anyone reads; the owner,
//! managers or workspace admins write). Keys are checked segment by segment; bytes live in
//! \a blobDir under a hash of bucket and key, never under a path made from the key. An upload is
//! the request's body, or the file part when the body is a multipart form; no upload replaces
//! an object.
class StorageService
{
public:
    StorageService(Database &db, AccessRules &rules, AuthService &auth, QString blobDir);

    //! \a rawPath is the still percent-encoded path below `/storage/v1/`.
    HttpReply handle(const HttpRequest &request, const QString &rawPath);

    //! Stores \a bytes as the object \a key of \a bucket, replacing any object there. Throws the
    //! storage error when the bytes can't be written.
    void store(const QString &bucket, const QString &key, const QByteArray &mime, const QByteArray &bytes,
               const QString &cacheControl, const QString &owner);
    //! Removes every object of \a bucket under `<folder>/` (a deleted project's files).
    //! Runs its own transaction: call it after the owner's deletion has committed.
    void removeFolder(const QString &bucket, const QString &folder);

    static constexpr qint64 maxUploadSize = 50 * 1024 * 1024;

    //! Whether \a key is a usable object key: segments that are not empty, "." or "..", with no
    //! backslash or control character, and not too long in all.
    static bool validKey(const QString &key);

    struct Bucket {
        QString name;
        bool isPublic = false;
        qint64 maxSize = 0;
        bool pngOnly = false; //!< PNG images only; otherwise any content type
    };

private:

    HttpReply upload(const HttpRequest &request, const Bucket &bucket, const QString &key);
    HttpReply download(const HttpRequest &request, const Bucket &bucket, const QString &key, bool publicRead);
    HttpReply remove(const HttpRequest &request, const Bucket &bucket);

    Caller caller(const HttpRequest &request) const;
    bool mayRead(const Bucket &bucket, const QString &key, const Caller &caller) const;
    bool mayWrite(const Bucket &bucket, const QString &key, const Caller &caller) const;
    QString blobPath(const QString &bucket, const QString &key) const;

    Database &m_db;
    AccessRules &m_rules;
    AuthService &m_auth;
    QString m_blobDir;
};

} // namespace Server
