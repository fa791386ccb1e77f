/*
 * Carries out writes by two routes. Web-API calls go through exchange(), which gets a signed
 * request from Backend::siteRequest(), and send(), which awaits the reply; successBody() then
 * turns a bad status into a Failure. Other writes use the RPC, table and storage calls of
 * Backend::db(). The coroutines take their arguments by value, so these live on in the coroutine
 * across each await. Steps of one write run in sequence with no rollback, so their order decides
 * what is left behind after an error.
 */
#include "core/backend/writes.h"

#include "core/backend/backend.h"
#include "core/rows/json_fields.h"
#include "core/rows/uid.h"
#include "core/text/when.h"
#include "platform/hosted/client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

#include <memory>

using Hosted::Query;

namespace Writes {

namespace {

//! The text after the last "." of \a name; empty when there is none, or when the only
//! dot starts the name (".env").
QString extension(const QString &name)
{
    // The index is -1 without a dot and 0 for a leading one, and both mean no extension.
    // "archive.tar.gz" gives "gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QNetworkAccessManager &network()
{
    // Created on first use with the application as its parent, so the first call must come after
    // the application object exists, and no call may follow its destruction.
    static auto *const manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

} // namespace

// The text is stored as UTF-8, which message() and errorMessage() both rely on when they decode
// what().
Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QCoro::Task<SiteReply> exchange(QString path, QByteArray contentType, QByteArray body)
{
    return exchange(QByteArrayLiteral("POST"), std::move(path), std::move(contentType), std::move(body), {});
}

QCoro::Task<SiteReply> exchange(QByteArray method, QString path, QByteArray contentType, QByteArray body,
                                std::function<void(QNetworkReply *)> started)
{
    // The request arrives prepared as a POST with the authorization header. The content type is
    // added and the method replaced afterwards, so PATCH or DELETE get the same sign-in and
    // time-out.
    Backend::SiteRequest site = co_await Backend::siteRequest(path);
    if (!contentType.isEmpty())
        site.request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    site.method = method;
    co_return co_await send(std::move(site), std::move(body), std::move(started));
}

QCoro::Task<SiteReply> send(Backend::SiteRequest site, QByteArray body, std::function<void(QNetworkReply *)> started)
{
    // The reply belongs to this coroutine and is deleted when it ends, so a pointer kept by the
    // started callback must not be used after that.
    std::unique_ptr<QNetworkReply> reply(network().sendCustomRequest(site.request, site.method, body));
    if (started)
        started(reply.get());
    co_await reply.get();
    SiteReply answer;
    answer.body = reply->readAll();
    // Any HTTP status counts as an answer, even 404 or 500. Only without one is the transport's
    // error text kept, and status stays 0, which successBody() takes as the sign that no reply
    // came.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        answer.status = status.toInt();
    else
        answer.transportError = reply->errorString();
    co_return answer;
}

QCoro::Task<QByteArray> post(QString path, QJsonObject body)
{
    const SiteReply reply = co_await exchange(path, QByteArrayLiteral("application/json"),
                                              QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_return successBody(reply);
}

QByteArray successBody(const SiteReply &reply)
{
    // Status 0 must be tested first: it is also below 200, and would otherwise be worded as a
    // server's answer instead of the transport's error.
    if (reply.status == 0)
        throw Failure(reply.transportError);
    if (reply.status < 200 || reply.status > 299)
        throw Failure(Backend::siteError(reply.body, reply.status));
    return reply.body;
}

QJsonObject siteObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error and a JSON list is not an object, so both throw here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Json::DecodeError("The site's reply is not a JSON object.");
    return document.object();
}

QUrl joinLink(const QString &token)
{
    return Backend::withPath(Backend::site(), QStringLiteral("join/") + token);
}

QCoro::Task<QSet<QString>> emailInvites(EmailBody body)
{
    QSet<QString> emailed;
    try {
        // The status does not matter: a reply that lists addresses counts.
        const QByteArray json = QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact);
        const SiteReply reply = co_await exchange(QStringLiteral("api/invites/email"), QByteArrayLiteral("application/json"), json);
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        // A body that isn't JSON gives an empty document, whose object is empty too, so a bad
        // reply needs no check of its own before decoding.
        for (const QString &address : Emailed::fromJson(document.object()).emailed)
            emailed.insert(address);
    } catch (const std::exception &) {
        // This also catches the error of exchange() when nobody is signed in. The invitations
        // exist by now, so invite() can still return their join links with nobody marked as
        // e-mailed.
        emailed.clear();
    }
    co_return emailed;
}

QList<Invited> outcomes(const QList<InviteRow> &rows, const QSet<QString> &emailed)
{
    QList<Invited> result;
    result.reserve(rows.size());
    for (const InviteRow &row : rows) {
        std::optional<QUrl> link;
        if (row.token)
            link = joinLink(*row.token);
        // The address comparison is case-sensitive: "Ann@x" in the row isn't matched by "ann@x" in
        // the set. A row without a token keeps an empty link.
        result.append({row.email, row.status, link, emailed.contains(row.email)});
    }
    return result;
}

QCoro::Task<QList<Invited>> invite(QString workspaceId, QStringList emails, bool admin)
{
    // The server takes at most this many addresses a call.
    constexpr qsizetype addressesPerCall = 50;
    QList<Invited> result;
    // With 120 addresses the calls take 50, 50 and 20, as mid() stops at the end of the list. An
    // empty list makes no call and gives an empty result.
    for (qsizetype from = 0; from < emails.size(); from += addressesPerCall) {
        // Built before the await: a temporary inside an awaited expression is not safe here.
        const QJsonObject params = InviteParams{workspaceId, emails.mid(from, addressesPerCall), admin}.toJson();
        const QJsonValue reply = co_await Backend::db().rpc(QStringLiteral("invite_people"), params);
        if (!reply.isArray())
            throw Json::DecodeError("the invitation reply is not a list");
        const QList<InviteRow> rows = Json::decodeList<InviteRow>(reply.toArray());
        EmailBody body;
        for (const InviteRow &row : rows) {
            if (row.token)
                body.invites.append({row.email, row.token});
        }
        QSet<QString> emailed;
        // When no row of this batch has a token there is nothing to mail, so the site isn't asked
        // and each row counts as not e-mailed.
        if (!body.invites.isEmpty())
            emailed = co_await emailInvites(body);
        result += outcomes(rows, emailed);
    }
    co_return result;
}

QCoro::Task<QString> createProject(QString name, QString description, QString seed, QList<NewMember> members,
                                   std::optional<QString> workspaceId)
{
    const ProjectBody body{std::move(name), std::move(description), std::move(seed), std::move(members), std::move(workspaceId)};
    const SiteReply reply = co_await exchange(QStringLiteral("api/projects"), QByteArrayLiteral("application/json"),
                                              QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact));
    // Called outside the try block, so a refused status leaves as its own Failure; the handler
    // below deals only with a 2xx reply that can't be decoded.
    const QByteArray made = successBody(reply);
    try {
        co_return Made::fromJson(siteObject(made)).dbId;
    } catch (const Json::DecodeError &) {
        // The status is 2xx here, so a body without an "error" text reads "The server said 200."
        // for status 200.
        throw Failure(Backend::siteError(reply.body, reply.status));
    }
}

QCoro::Task<QString> createWorkspace(WorkspaceParams params)
{
    const QJsonObject arguments = params.toJson();
    const QJsonValue reply = co_await Backend::db().rpc(QStringLiteral("create_workspace"), arguments);
    if (!reply.isString())
        throw Json::DecodeError("the new workspace's id is not a text");
    co_return reply.toString();
}

QString uniqueName(const QString &wanted, const QStringList &among)
{
    // Names are compared in lower case but returned with the case of the wanted one. With
    // "report.md" and "report-2.md" taken, "Report.md" becomes "Report-3.md".
    QSet<QString> taken;
    for (const QString &name : among)
        taken.insert(name.toLower());
    if (!taken.contains(wanted.toLower()))
        return wanted;
    const QString ext = extension(wanted);
    const QString suffix = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    const QString stem = wanted.chopped(suffix.size());
    // Needs no upper limit: the taken names are finite, so some number is free.
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

QString safeName(const QString &name)
{
    // The Unicode option lets accented and non-Latin letters count as word characters. "Q3 plan
    // (final).pdf" becomes "Q3 plan _final_.pdf".
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.\\- ]+"), QRegularExpression::UseUnicodePropertiesOption);
    return QString(name).replace(unsafe, QStringLiteral("_"));
}

Upload classify(const QString &name, const QByteArray &bytes)
{
    static const QSet<QString> textExtensions{QStringLiteral("md"), QStringLiteral("mdx"), QStringLiteral("txt"),
                                              QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("yml"),
                                              QStringLiteral("yaml")};
    const QString ext = extension(name).toLower();
    const QMimeDatabase types;
    // Only the extension is looked up, under a made-up file name, so neither the content nor the
    // rest of the real name affects the type.
    const QMimeType type = ext.isEmpty() ? QMimeType() : types.mimeTypeForFile(QStringLiteral("file.") + ext, QMimeDatabase::MatchExtension);
    const bool known = type.isValid() && !type.isDefault();
    Upload upload{QStringLiteral("blob"), known ? type.name() : QStringLiteral("application/octet-stream"), std::nullopt};

    // The fixed list makes these extensions text whatever the MIME database says of them; others
    // count when their type inherits text/plain. A file of exactly maxTextBytes is still text.
    const bool textual = textExtensions.contains(ext) || (known && type.inherits(QStringLiteral("text/plain")));
    if (!textual || bytes.size() > maxTextBytes)
        return upload;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so the explicit type makes
    // hasError() below meaningful. Being stateless, it also reports a character cut off at the end
    // as an error.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return upload;
    if (ext == QLatin1String("md") || ext == QLatin1String("mdx"))
        upload.kind = QStringLiteral("markdown");
    else if (ext == QLatin1String("csv"))
        upload.kind = QStringLiteral("csv");
    else
        upload.kind = QStringLiteral("text");
    upload.text = std::move(text);
    return upload;
}

QJsonObject activityRecord(const QString &projectId, const QString &text, const QString &who,
                           const std::optional<QString> &fileId)
{
    // One reading of the clock serves both the milliseconds inside data and the "at" column, so
    // the two agree. The id is likewise shared by the record and its data.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = uid(QStringLiteral("a"));
    QJsonObject data{{QStringLiteral("id"), id},
                     {QStringLiteral("who"), who},
                     {QStringLiteral("text"), text},
                     {QStringLiteral("at"), double(now.toMSecsSinceEpoch())}};
    if (fileId)
        data.insert(QStringLiteral("fileId"), *fileId);
    return {{QStringLiteral("project_id"), projectId},
            {QStringLiteral("collection"), QStringLiteral("activity")},
            {QStringLiteral("id"), id},
            {QStringLiteral("data"), data},
            {QStringLiteral("at"), When::fractional(now)}};
}

QCoro::Task<FileRow> upload(QString path, QString projectId, std::optional<QString> parentId, QString name,
                            QString author)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    const Upload stored = classify(name, bytes);
    const QString fileId = uid(QStringLiteral("u"));
    const QString today = When::today();
    QJsonObject row{{QStringLiteral("project_id"), projectId}, {QStringLiteral("id"), fileId}};
    // At the top of the tree the key is left out altogether, not sent as null.
    if (parentId)
        row.insert(QStringLiteral("parent_id"), *parentId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("type"), QStringLiteral("file"));
    row.insert(QStringLiteral("kind"), stored.kind);
    row.insert(QStringLiteral("feeds"), QJsonArray());

    // classify() sets a kind other than "blob" only together with the text, so the text has a
    // value here.
    if (stored.kind == QLatin1String("markdown")) {
        row.insert(QStringLiteral("doc_role"), QStringLiteral("doc"));
        const QJsonObject version{{QStringLiteral("project_id"), projectId},
                                  {QStringLiteral("file_id"), fileId},
                                  {QStringLiteral("v"), 1},
                                  {QStringLiteral("status"), QStringLiteral("approved")},
                                  {QStringLiteral("content"), *stored.text},
                                  {QStringLiteral("note"), QStringLiteral("Uploaded.")},
                                  {QStringLiteral("author"), author},
                                  {QStringLiteral("date"), today},
                                  {QStringLiteral("built_from"), QJsonArray()}};
        // The file row goes first because the version names it by file_id. If the second insert
        // fails, the file row remains without a version.
        co_await Backend::db().execute(Query(QStringLiteral("files")).insert(row));
        co_await Backend::db().execute(Query(QStringLiteral("file_versions")).insert(version));
    } else if (stored.text) {
        row.insert(QStringLiteral("body"), QJsonObject{{QStringLiteral("text"), *stored.text},
                                                       {QStringLiteral("author"), author},
                                                       {QStringLiteral("date"), today}});
        co_await Backend::db().execute(Query(QStringLiteral("files")).insert(row));
    } else {
        // The fresh uid gives each upload its own folder, so two files of the same name in a
        // project get different keys.
        const QString key = projectId + QLatin1Char('/') + uid(QStringLiteral("blob")) + QLatin1Char('/') + safeName(name);
        Hosted::UploadOptions options;
        options.contentType = stored.mime.toUtf8();
        options.cacheControl = 3600;
        options.upsert = false;
        // The bytes are stored before the row, so no row names an object that failed to upload. If
        // the row's insert fails, the object stays in the bucket.
        co_await Backend::db().storage().upload(QStringLiteral("project-files"), key, bytes, options);
        row.insert(QStringLiteral("body"), QJsonObject{{QStringLiteral("blobKey"), key},
                                                       {QStringLiteral("mime"), stored.mime},
                                                       {QStringLiteral("size"), bytes.size()},
                                                       {QStringLiteral("author"), author},
                                                       {QStringLiteral("date"), today}});
        co_await Backend::db().execute(Query(QStringLiteral("files")).insert(row));
    }

    // Reads the row back so that the caller gets what the server holds, including columns not set
    // above, such as story. An empty answer counts as a failed creation.
    const QJsonArray back = co_await Backend::db().execute(
        Query(QStringLiteral("files"))
            .select(QStringLiteral("id, parent_id, name, type, kind, doc_role, story, body"))
            .eq(QStringLiteral("project_id"), projectId)
            .eq(QStringLiteral("id"), fileId));
    if (back.isEmpty())
        throw Failure(QStringLiteral("The file couldn't be created."));
    co_return FileRow::fromJson(back.first());
}

QCoro::Task<> approve(QString projectId, QString fileId, QString fileName, qint64 v, QString who)
{
    // Reading the changed row back tells an approval from a request that matched nothing.
    const QJsonObject values{{QStringLiteral("status"), QStringLiteral("approved")}, {QStringLiteral("date"), When::today()}};
    // The draft condition is part of the update itself, not a check made beforehand, so a version
    // approved in the meantime matches no row and can't be approved twice.
    const QJsonArray approved = co_await Backend::db().execute(
        Query(QStringLiteral("file_versions"))
            .update(values)
            .eq(QStringLiteral("project_id"), projectId)
            .eq(QStringLiteral("file_id"), fileId)
            .eq(QStringLiteral("v"), QString::number(v))
            .eq(QStringLiteral("status"), QStringLiteral("draft"))
            .select(QStringLiteral("v")));
    if (approved.isEmpty())
        throw Failure(QStringLiteral("%1 v%2 wasn't approved: it is no longer a draft waiting for you.").arg(fileName).arg(v));

    const QJsonObject record = activityRecord(projectId, QStringLiteral("approved %1 v%2").arg(fileName).arg(v), who, fileId);
    // Reached only after a confirmed approval. The insert is awaited, but its error is dropped,
    // since passing it on would report a failed approval to the caller.
    try {
        co_await Backend::db().execute(Query(QStringLiteral("project_records")).insert(record));
    } catch (const std::exception &) {
        // The approval stands; the feed line is only a record of it.
    }
}

} // namespace Writes
