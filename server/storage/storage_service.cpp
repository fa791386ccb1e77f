/*
 * Serves stored objects over HTTP, with a row per object in `storage_objects` and its bytes in a
 * file of the blob folder. A request is split into bucket and key, then goes to upload, download
 * or remove, which settle the caller's rights before touching the object. Failures are thrown as
 * storage errors from wherever they occur. The order of file and table work matters: bytes are
 * written before their row, and files are deleted after the rows' removal has committed, so a
 * failure in between leaves a stray file rather than a row without bytes.
 */
#include "storage_service.h"

#include "access/access_rules.h"
#include "database/database.h"
#include "multipart_form.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace Server {

namespace {

constexpr qint64 imageMaxSize = 2 * 1024 * 1024;
constexpr int maxKeyLength = 1024;
// Compared with the first bytes of an upload, because the declared type is just the sender's word.
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

const QList<StorageService::Bucket> &buckets();

// A storage error: HTTP 400 (500 stays 500) with the real status in the body.
HttpError storageError(int status, const QString &code, const QString &error, const QString &message)
{
    const QJsonObject body{{"statusCode", QString::number(status)}, {"code", code}, {"error", error}, {"message", message}};
    return HttpError(HttpReply::json(status == 500 ? 500 : 400, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

// Answers for a missing row, a missing file and a reader without rights alike, so an outsider
// can't tell whether a private object exists.
HttpError objectNotFound()
{
    return storageError(404, QStringLiteral("NoSuchKey"), QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

HttpError noBucket()
{
    return storageError(404, QStringLiteral("NoSuchBucket"), QStringLiteral("Bucket not found"),
                        QStringLiteral("Bucket not found"));
}

HttpError refused()
{
    return storageError(403, QStringLiteral("AccessDenied"), QStringLiteral("Unauthorized"),
                        QStringLiteral("new row violates row-level security policy"));
}

HttpError badRequest(const QString &message)
{
    return storageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("Bad Request"), message);
}

HttpError invalidMime(const QString &message)
{
    return storageError(415, QStringLiteral("InvalidMimeType"), QStringLiteral("invalid_mime_type"), message);
}

HttpError invalidKey(const QString &key)
{
    return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("InvalidKey"),
                        QStringLiteral("Invalid key: %1").arg(key.left(200)));
}

// The key of the percent-encoded \a segments; an encoded separator is refused, never decoded
// into a new segment.
QString decodeKey(const QStringList &segments)
{
    // The path was split while still encoded, so a slash that shows up here came from inside one
    // segment: `a%2Fb` decodes to `a/b` and is refused. Bytes that aren't UTF-8 decode to the
    // replacement character, which validKey() turns down.
    QStringList decoded;
    for (const QString &segment : segments) {
        const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toUtf8()));
        if (text.contains(u'/'))
            throw invalidKey(segments.join(u'/'));
        decoded.append(text);
    }
    const QString key = decoded.join(u'/');
    if (!StorageService::validKey(key))
        throw invalidKey(segments.join(u'/'));
    return key;
}

const StorageService::Bucket *findBucket(const QString &name)
{
    for (const StorageService::Bucket &bucket : buckets()) {
        if (bucket.name == name)
            return &bucket;
    }
    return nullptr;
}

const QList<StorageService::Bucket> &buckets()
{
    // Built on first use and kept until the program ends, which is why findBucket() may hand out
    // pointers into it. The values are name, public, size limit and PNG only, in the order of
    // Bucket's fields.
    static const QList<StorageService::Bucket> list{
        {QStringLiteral("project-files"), false, StorageService::maxUploadSize, false},
        {QStringLiteral("avatars"), true, imageMaxSize, true},
        {QStringLiteral("project-logos"), true, imageMaxSize, true},
        {QStringLiteral("workspace-logos"), true, imageMaxSize, true},
    };
    return list;
}

// The cache control sent as a header or form field: a bare number of seconds becomes max-age.
QString cacheControlOf(const QString &sent)
{
    // `3600` gives `max-age=3600`, `public, max-age=60` stays as sent, and blank text gives
    // `no-cache`.
    const QString value = sent.trimmed();
    bool number = false;
    value.toLongLong(&number);
    if (number)
        return QStringLiteral("max-age=") + value;
    return value.isEmpty() ? QStringLiteral("no-cache") : value;
}

// What an upload stores.
struct Upload {
    QByteArray bytes;
    QByteArray mime;
    QString cacheControl;
};

// The object a request carries: its whole body, or the file part of a form with the form's
// content type and cache control fields.
Upload uploadOf(const HttpRequest &request)
{
    // Outside a form, the header value is stored whole, parameters included, so `image/png; a=b`
    // doesn't count as `image/png` in upload().
    const QByteArray type = request.header("content-type").trimmed();
    if (!MultipartForm::isForm(type)) {
        return {request.body, type.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type,
                cacheControlOf(QString::fromLatin1(request.header("cache-control")))};
    }
    MultipartForm form = MultipartForm::read(type, request.body);
    // Checked before the file, since a form that broke off late may already hold one.
    if (!form.error.isEmpty())
        throw badRequest(form.error);
    if (!form.file)
        throw badRequest(QStringLiteral("No content provided"));
    // The file part's own type wins, then the form's `contentType` field, then the generic binary
    // type.
    QByteArray mime = form.file->contentType;
    if (mime.isEmpty())
        mime = form.fields.value("contentType").trimmed();
    if (mime.isEmpty())
        mime = QByteArrayLiteral("application/octet-stream");
    return {std::move(form.file->bytes), mime, cacheControlOf(QString::fromUtf8(form.fields.value("cacheControl")))};
}

// "attachment" with the key's last segment as the file name (RFC 6266).
QByteArray attachment(const QString &key)
{
    // The name is percent-encoded, so spaces, quotes and non-ASCII letters can't break the header:
    // `p1/My plan.pdf` is offered as `My%20plan.pdf`.
    return "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(key.section(u'/', -1));
}

// The id is computed from bucket and key, not stored, so upload() and remove() report the same id
// for an object. Changing the namespace or the joined text would change the ids clients have
// already been given.
QString objectId(const QString &bucket, const QString &key)
{
    static const QUuid space = QUuid::fromString(QLatin1String("{6f1c1b9e-6a53-4e0c-9d0e-9a7c1f6b2d40}"));
    return QUuid::createUuidV5(space, bucket + u'/' + key).toString(QUuid::WithoutBraces);
}

} // namespace

bool StorageService::validKey(const QString &key)
{
    // The limit counts UTF-8 bytes, not characters: a key of 600 `é` takes 1200 bytes and is
    // refused.
    if (key.toUtf8().size() > maxKeyLength || key.contains(u'\\') || key.contains(QChar::ReplacementCharacter))
        return false;
    if (std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return false;
    // The split keeps empty pieces, so an empty key, `/a`, `a/` and `a//b` all fail the test
    // below.
    const QStringList segments = key.split(u'/');
    return std::none_of(segments.cbegin(), segments.cend(), [](const QString &segment) {
        return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
    });
}

StorageService::StorageService(Database &db, AccessRules &rules, AuthService &auth, QString blobDir)
    : m_db(db)
    , m_rules(rules)
    , m_auth(auth)
    , m_blobDir(std::move(blobDir))
{
    // mkpath() also succeeds when the folder exists, so this throws just when the folder can't be
    // had. The permissions are then set on each start, not just for a new folder.
    if (!QDir().mkpath(m_blobDir))
        throw std::runtime_error("Can't create " + m_blobDir.toStdString());
    QFile::setPermissions(m_blobDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// For a GET of `object/public/avatars/u1/a.png`, `object` and `public` are taken off, `avatars`
// picks the bucket, and `u1/a.png` is the key. `authenticated` is taken off too but leaves the
// read subject to the caller's rights. With other methods these two words are read as bucket
// names.
HttpReply StorageService::handle(const HttpRequest &request, const QString &rawPath)
{
    QStringList segments = rawPath.split(u'/');
    if (segments.value(0) != QLatin1String("object") || segments.size() < 2)
        throw storageError(404, QStringLiteral("NotFound"), QStringLiteral("Not Found"), QStringLiteral("Route not found"));
    segments.removeFirst();
    bool publicRead = false;
    if (request.method == "GET" && (segments.first() == QLatin1String("public") || segments.first() == QLatin1String("authenticated"))) {
        publicRead = segments.first() == QLatin1String("public");
        segments.removeFirst();
    }
    // A path that ends after `public` leaves no segments; value(0) then gives an empty name, which
    // matches no bucket, so the removeFirst() below has something to remove. A private bucket
    // asked for by the public route is reported as nonexistent.
    const Bucket *bucket = findBucket(QString::fromUtf8(QByteArray::fromPercentEncoding(segments.value(0).toUtf8())));
    if (!bucket || (publicRead && !bucket->isPublic))
        throw noBucket();
    segments.removeFirst();
    // Deletion names its keys in the body, so it is handled before a key is decoded. A DELETE with
    // a valid key in the path ends in the 405 below.
    if (request.method == "DELETE" && segments.isEmpty())
        return remove(request, *bucket);
    const QString key = decodeKey(segments);
    if (request.method == "GET")
        return download(request, *bucket, key, publicRead);
    if (request.method == "POST")
        return upload(request, *bucket, key);
    throw storageError(405, QStringLiteral("MethodNotAllowed"), QStringLiteral("Method Not Allowed"),
                       QStringLiteral("Method not allowed"));
}

// Rethrows a sign-in failure in the storage service's own error shape, keeping the message from
// the original reply.
Caller StorageService::caller(const HttpRequest &request) const
{
    try {
        return m_auth.restCaller(request);
    } catch (const HttpError &error) {
        const QString message = QJsonDocument::fromJson(error.reply().body).object().value("message").toString();
        throw storageError(403, QStringLiteral("AccessDenied"), QStringLiteral("Unauthorized"), message);
    }
}

// In a private bucket the key's first segment is the project id, and membership of that project
// decides.
bool StorageService::mayRead(const Bucket &bucket, const QString &key, const Caller &caller) const
{
    if (bucket.isPublic)
        return true;
    return caller.isUser() && m_rules.membership(key.section(u'/', 0, 0), caller.userId).member;
}

bool StorageService::mayWrite(const Bucket &bucket, const QString &key, const Caller &caller) const
{
    // A writable key needs an owner folder and a name below it: `u1/a.png` passes, a bare `u1`
    // doesn't.
    if (!caller.isUser() || key.count(u'/') < 1)
        return false;
    const QString owner = key.section(u'/', 0, 0);
    if (bucket.name == QLatin1String("avatars"))
        return owner == caller.userId;
    if (bucket.name == QLatin1String("workspace-logos"))
        return m_rules.workspaceRole(owner, caller.userId) == QLatin1String("admin");
    if (bucket.name == QLatin1String("project-logos"))
        return m_rules.membership(owner, caller.userId).manager();
    // What remains is `project-files`. A bucket added to the list without a branch above falls
    // under this editor rule as well, with its first segment taken as a project id.
    return m_rules.membership(owner, caller.userId).editor();
}

// The hash gives 64 hex digits whatever the key holds, so keys neither create folders nor hit file
// name limits. The bucket names have no slash, so two different pairs can't join to the same text.
// Changing this formula would orphan the files already stored.
QString StorageService::blobPath(const QString &bucket, const QString &key) const
{
    const QByteArray hash = QCryptographicHash::hash((bucket + u'/' + key).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(m_blobDir).filePath(QString::fromLatin1(hash));
}

// Checks neither rights, key, size nor type; callers do that first. QSaveFile writes to a
// temporary file and puts it in place at commit(), so a failed write leaves an earlier file as it
// was, and the throw comes before the row is touched.
void StorageService::store(const QString &bucket, const QString &key, const QByteArray &mime, const QByteArray &bytes,
                           const QString &cacheControl, const QString &owner)
{
    QSaveFile file(blobPath(bucket, key));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw storageError(500, QStringLiteral("InternalError"), QStringLiteral("Internal"),
                           QStringLiteral("The object could not be stored"));
    m_db.exec(QStringLiteral("INSERT OR REPLACE INTO storage_objects (bucket, key, mime, size, cache_control, owner, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {bucket, key, QString::fromUtf8(mime), bytes.size(), cacheControl, owner, Database::nowMicros()});
}

void StorageService::removeFolder(const QString &bucket, const QString &folder)
{
    // Keys under "<folder>/" sort from "<folder>/" up to, not including, "<folder>0".
    const QVariantList range{bucket, folder + u'/', folder + u'0'};
    const QString where = QStringLiteral(" FROM storage_objects WHERE bucket = ? AND key >= ? AND key < ?");
    // The paths are worked out before the DELETE, while the keys can still be read.
    QStringList gone;
    Transaction transaction(m_db);
    QSqlQuery found = m_db.exec(QStringLiteral("SELECT key") + where, range);
    while (found.next())
        gone.append(blobPath(bucket, found.value(0).toString()));
    m_db.exec(QStringLiteral("DELETE") + where, range);
    transaction.commit();
    for (const QString &path : std::as_const(gone))
        QFile::remove(path);
}

// Rights come first, so a body from someone who may not write is not parsed. Then follow size,
// type, signature and the test for an existing key, and the first failure decides the answer.
HttpReply StorageService::upload(const HttpRequest &request, const Bucket &bucket, const QString &key)
{
    const Caller who = caller(request);
    if (!mayWrite(bucket, key, who))
        throw refused();
    const Upload object = uploadOf(request);
    // Measures the object itself, not the form around it. An image of exactly 2097152 bytes
    // passes; one byte more is refused.
    if (object.bytes.size() > bucket.maxSize)
        throw storageError(413, QStringLiteral("EntityTooLarge"), QStringLiteral("Payload too large"),
                           QStringLiteral("The object exceeded the maximum allowed size"));
    if (bucket.pngOnly && object.mime != "image/png")
        throw invalidMime(QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(object.mime.left(100))));
    if (bucket.pngOnly && !object.bytes.startsWith(pngSignature))
        throw invalidMime(QStringLiteral("The object is not a PNG image"));
    // No bucket takes an upsert: an existing key stays as it is.
    Transaction transaction(m_db);
    // store() would replace an existing object, so this test is what keeps it. It shares a
    // transaction with the insert.
    const bool exists = !m_db.scalar(QStringLiteral("SELECT 1 FROM storage_objects WHERE bucket = ? AND key = ?"),
                                     {bucket.name, key})
                             .isNull();
    if (exists)
        throw storageError(409, QStringLiteral("KeyAlreadyExists"), QStringLiteral("Duplicate"),
                           QStringLiteral("The resource already exists"));
    store(bucket.name, key, object.mime, object.bytes, object.cacheControl, who.userId);
    transaction.commit();
    const QJsonObject body{{"Id", objectId(bucket.name, key)}, {"Key", bucket.name + u'/' + key}};
    return HttpReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpReply StorageService::download(const HttpRequest &request, const Bucket &bucket, const QString &key, bool publicRead)
{
    // For a public read the left side settles it and caller() isn't run, so no token is needed;
    // handle() has already made sure that the bucket is public. By the other routes even a public
    // bucket's reader has to get through caller().
    if (!publicRead && !mayRead(bucket, key, caller(request)))
        throw objectNotFound();
    QSqlQuery row = m_db.exec(QStringLiteral("SELECT mime, cache_control, created_at FROM storage_objects WHERE bucket = ? AND key = ?"),
                              {bucket.name, key});
    if (!row.next())
        throw objectNotFound();
    QFile file(blobPath(bucket.name, key));
    if (!file.open(QIODevice::ReadOnly))
        throw objectNotFound();
    HttpReply reply;
    reply.body = file.readAll();
    reply.contentType = row.value(0).toByteArray();
    reply.setHeader("Cache-Control", row.value(1).toByteArray());
    // Computed from the bytes on each download, so the tag follows the content and nothing has to
    // be stored for it.
    reply.setHeader("ETag", '"' + QCryptographicHash::hash(reply.body, QCryptographicHash::Md5).toHex() + '"');
    // `created_at` is in microseconds and Qt wants milliseconds: 5000000 becomes 5000, five
    // seconds after the epoch.
    reply.setHeader("Last-Modified", QDateTime::fromMSecsSinceEpoch(row.value(2).toLongLong() / 1000, Qt::UTC)
                                         .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                         .toLatin1());
    reply.setHeader("Accept-Ranges", "bytes");
    // The stored type is the uploader's: browsers must not guess another, nor show private files in place.
    reply.setHeader("X-Content-Type-Options", "nosniff");
    // Files of a private bucket are offered as downloads; public images may be shown in a page.
    if (!bucket.isPublic)
        reply.setHeader("Content-Disposition", attachment(key));
    return reply;
}

// Despite their name, the `prefixes` are matched as whole keys. Entries that are invalid, not
// permitted or not found are skipped without an error, so the reply lists just what was removed
// and may be an empty array.
HttpReply StorageService::remove(const HttpRequest &request, const Bucket &bucket)
{
    const Caller who = caller(request);
    // A body that isn't a JSON object yields an undefined value here and gets the same 400 as a
    // missing list.
    const QJsonValue prefixes = QJsonDocument::fromJson(request.body).object().value("prefixes");
    if (!prefixes.isArray() || prefixes.toArray().isEmpty())
        throw badRequest(QStringLiteral("body must have required property 'prefixes'"));
    QJsonArray removed;
    Transaction transaction(m_db);
    QStringList gone;
    for (const QJsonValue &value : prefixes.toArray()) {
        // An entry that isn't text becomes an empty key, which validKey() refuses.
        const QString key = value.toString();
        // Clients never remove project files; the image buckets follow their write rule.
        if (!validKey(key) || !bucket.isPublic || !mayWrite(bucket, key, who))
            continue;
        // The type and size are read for the reply before the row goes. A key listed twice finds
        // no row the second time and is reported once.
        QSqlQuery found = m_db.exec(QStringLiteral("SELECT mime, size FROM storage_objects WHERE bucket = ? AND key = ?"),
                                    {bucket.name, key});
        if (!found.next())
            continue;
        const QJsonObject metadata{{"mimetype", found.value(0).toString()}, {"size", found.value(1).toLongLong()}};
        m_db.exec(QStringLiteral("DELETE FROM storage_objects WHERE bucket = ? AND key = ?"), {bucket.name, key});
        removed.append(QJsonObject{{"name", key}, {"bucket_id", bucket.name}, {"id", objectId(bucket.name, key)},
                                   {"metadata", metadata}});
        gone.append(blobPath(bucket.name, key));
    }
    transaction.commit();
    for (const QString &path : std::as_const(gone))
        QFile::remove(path);
    return HttpReply::json(200, QJsonDocument(removed).toJson(QJsonDocument::Compact));
}

} // namespace Server
