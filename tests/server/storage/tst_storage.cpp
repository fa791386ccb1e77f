#include "http_client.h"
#include "local_server.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"
#include "storage/multipart_form.h"
#include "support/coro_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <exception>
#include <variant>

using namespace Server;

namespace {

const QString password = QStringLiteral("correct horse 42");

//! The task's result, or the BackendError it threw.
template<typename T>
std::variant<Hosted::BackendError, T> outcome(QCoro::Task<T> task)
{
    auto settled = QCoro::waitFor(TestSupport::settle(std::move(task)));
    if (auto *value = std::get_if<T>(&settled))
        return std::move(*value);
    try {
        std::rethrow_exception(std::get<std::exception_ptr>(settled));
    } catch (const Hosted::BackendError &error) {
        return error;
    }
}

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray png = pngSignature + QByteArray(64, 'p');
const QByteArray boundary = "----FormBoundary7MA4YWxkTrZu0gW";

//! The headers of the form's field \a name.
QByteArray field(const QByteArray &name)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
}

//! The headers of a file part as a browser sends a Blob, of content type \a type if any.
QByteArray filePart(const QByteArray &type)
{
    return "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
           + (type.isEmpty() ? QByteArray() : "Content-Type: " + type + "\r\n");
}

using Headers = QList<std::pair<QByteArray, QByteArray>>;

//! A multipart form of \a parts ({headers, content}) as a browser's FormData sends it.
QByteArray form(const Headers &parts)
{
    QByteArray body;
    for (const auto &[headers, content] : parts)
        body += "--" + boundary + "\r\n" + headers + "\r\n" + content + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

const QByteArray formType = "multipart/form-data; boundary=" + boundary;

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server.start(m_dir.path(), 0);
        for (const QString who : {"editor", "stakeholder", "outsider"})
            m_ids[who] = m_server.createUser(who + "@acme.test", password, {who, {}, {}, {}, {}});
        m_workspace = m_server.createWorkspace("Acme", {{m_ids["editor"], "admin"}, {m_ids["stakeholder"], "member"}});
        m_project = m_server.createProject(m_workspace, "Shop", "SH");
        m_server.addProjectMember(m_project, m_ids["editor"], {"developer"});
        m_server.addProjectMember(m_project, m_ids["stakeholder"], {"stakeholder"});
        for (const QString &who : m_ids.keys()) {
            HttpClient client(m_server.url(), m_server.anonKey());
            QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
            m_tokens[who] = client.token();
        }
    }

    void clientRoundTrip()
    {
        Hosted::Client client(m_server.url(), QString::fromLatin1(m_server.anonKey()), std::make_unique<Hosted::MemoryStorage>());
        QVERIFY(std::holds_alternative<Hosted::Session>(outcome(client.auth().signIn("editor@acme.test", password))));
        const QString path = m_project + "/blob-1/Plan v2 (final).pdf";
        const QByteArray bytes = QByteArray(3 * 1024 * 1024, 'x') + QByteArray("\0end", 4);
        Hosted::UploadOptions options;
        options.contentType = "application/pdf";
        options.cacheControl = 60;
        const auto uploaded = outcome(client.storage().upload("project-files", path, bytes, options));
        QCOMPARE(std::get<QString>(uploaded), "project-files/" + path);
        // Sending a request must leave the held session whole.
        QVERIFY(!client.auth().session()->accessToken.isEmpty());

        const auto downloaded = outcome(client.storage().download("project-files", path));
        QCOMPARE(std::get<QByteArray>(downloaded), bytes);
        const HttpClient::Reply raw = as("editor").get("/storage/v1/object/project-files/" + QUrl::toPercentEncoding(path, "/"));
        QCOMPARE(raw.header("Content-Type"), "application/pdf");
        QCOMPARE(raw.header("Cache-Control"), "max-age=60");

        // No overwrite: the second upload is refused and the first bytes stay.
        const auto again = outcome(client.storage().upload("project-files", path, "other", options));
        const auto &duplicate = std::get<Hosted::BackendError>(again);
        QCOMPARE(duplicate.kind(), Hosted::BackendError::Conflict);
        QCOMPARE(duplicate.httpStatus(), 400);
        QCOMPARE(duplicate.code(), "KeyAlreadyExists");
        QCOMPARE(duplicate.userMessage(), "The resource already exists");
        QCOMPARE(std::get<QByteArray>(outcome(client.storage().download("project-files", path))), bytes);

        const auto missing = outcome(client.storage().download("project-files", m_project + "/blob-1/none.pdf"));
        QCOMPARE(std::get<Hosted::BackendError>(missing).kind(), Hosted::BackendError::NotFound);
        // Project files stay; avatars go, and only the owner's.
        QCOMPARE(std::get<QStringList>(outcome(client.storage().remove("project-files", {path}))), QStringList());
        options.contentType = "image/png";
        const QString avatar = m_ids["editor"] + "/photo-1.png";
        QVERIFY(std::holds_alternative<QString>(outcome(client.storage().upload("avatars", avatar, png, options))));
        QCOMPARE(std::get<QStringList>(outcome(client.storage().remove("avatars", {avatar, m_ids["outsider"] + "/photo-1.png"}))),
                 QStringList{avatar});
        QCOMPARE(as("").get("/storage/v1/object/public/avatars/" + avatar).status, 400);
    }

    void access_data()
    {
        QTest::addColumn<QString>("who"); // empty: no token at all
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // $P the project, $E the editor, $O the outsider
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("status"); // the body's statusCode; empty for success
        QTest::addColumn<QString>("code");
        const QString files = "/storage/v1/object/project-files/$P/blob-2/";
        QTest::newRow("member reads a project file") << "stakeholder" << QByteArray("GET") << files + "a.txt" << QByteArray() << 0 << "" << "";
        QTest::newRow("non-member reads a project file") << "outsider" << QByteArray("GET") << files + "a.txt" << QByteArray() << 0 << "404" << "NoSuchKey";
        QTest::newRow("anonymous reads a project file") << "" << QByteArray("GET") << files + "a.txt" << QByteArray() << 0 << "404" << "NoSuchKey";
        QTest::newRow("private bucket read as public") << "" << QByteArray("GET") << "/storage/v1/object/public/project-files/$P/blob-2/a.txt" << QByteArray() << 0 << "404" << "NoSuchBucket";
        QTest::newRow("stakeholder uploads a project file") << "stakeholder" << QByteArray("POST") << files + "b.txt" << QByteArray("text/plain") << 10 << "403" << "AccessDenied";
        QTest::newRow("outsider uploads a project file") << "outsider" << QByteArray("POST") << files + "b.txt" << QByteArray("text/plain") << 10 << "403" << "AccessDenied";
        QTest::newRow("project file over 50 MiB") << "editor" << QByteArray("POST") << files + "big.bin" << QByteArray("application/octet-stream") << 50 * 1024 * 1024 + 1 << "413" << "EntityTooLarge";
        QTest::newRow("public read without a token") << "" << QByteArray("GET") << "/storage/v1/object/public/avatars/$E/photo-2.png" << QByteArray() << 0 << "" << "";
        QTest::newRow("someone else's avatar") << "outsider" << QByteArray("POST") << "/storage/v1/object/avatars/$E/photo-3.png" << QByteArray("image/png") << 10 << "403" << "AccessDenied";
        QTest::newRow("avatar not a png") << "editor" << QByteArray("POST") << "/storage/v1/object/avatars/$E/photo-3.jpg" << QByteArray("image/jpeg") << 10 << "415" << "InvalidMimeType";
        QTest::newRow("avatar over 2 MiB") << "editor" << QByteArray("POST") << "/storage/v1/object/avatars/$E/photo-3.png" << QByteArray("image/png") << 2 * 1024 * 1024 + 1 << "413" << "EntityTooLarge";
        QTest::newRow("workspace logo by its admin") << "editor" << QByteArray("POST") << "/storage/v1/object/workspace-logos/$W/logo-1.png" << QByteArray("image/png") << 10 << "" << "";
        QTest::newRow("workspace logo by a member") << "stakeholder" << QByteArray("POST") << "/storage/v1/object/workspace-logos/$W/logo-2.png" << QByteArray("image/png") << 10 << "403" << "AccessDenied";
        QTest::newRow("project logo by a non-manager") << "editor" << QByteArray("POST") << "/storage/v1/object/project-logos/$P/logo-1.png" << QByteArray("image/png") << 10 << "403" << "AccessDenied";
        QTest::newRow("unknown bucket") << "editor" << QByteArray("GET") << "/storage/v1/object/secrets/$P/a.txt" << QByteArray() << 0 << "404" << "NoSuchBucket";
        QTest::newRow("tampered token") << "tampered" << QByteArray("GET") << files + "a.txt" << QByteArray() << 0 << "403" << "AccessDenied";
    }
    void access()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(int, size);
        QFETCH(QString, status);
        QFETCH(QString, code);
        HttpClient editor = as("editor");
        editor.send("POST", "/storage/v1/object/project-files/" + m_project + "/blob-2/a.txt", "hello", {{"Content-Type", "text/plain"}});
        editor.send("POST", "/storage/v1/object/avatars/" + m_ids["editor"] + "/photo-2.png", png, {{"Content-Type", "image/png"}});

        const QString resolved = QString(path).replace("$P", m_project).replace("$E", m_ids["editor"]).replace("$W", m_workspace);
        QByteArray body(size, 'b');
        if (contentType == "image/png")
            body.replace(0, pngSignature.size(), pngSignature);
        const HttpClient::Reply reply = who.isEmpty() ? bare(method, resolved)
                                                      : as(who).send(method, resolved, body, {{"Content-Type", contentType}});
        if (status.isEmpty()) {
            QCOMPARE(reply.status, 200);
            if (method == "GET")
                QVERIFY(!reply.body.isEmpty());
            return;
        }
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["statusCode"].toString(), status);
        QCOMPARE(reply.code(), code);
        // A refusal never carries the object.
        QVERIFY(!reply.body.contains("hello"));
    }

    void multipartStored_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QByteArray>("contentType"); // of the request
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("bytes"); // what the object must hold
        QTest::addColumn<QByteArray>("mime");
        QTest::addColumn<QByteArray>("cacheControl");
        const QByteArray text = "a,b\n1,2\n";
        QTest::newRow("typed file part, cacheControl first")
            << "project-files" << formType << form({{field("cacheControl"), "3600"}, {filePart("text/csv"), text}})
            << text << QByteArray("text/csv") << QByteArray("max-age=3600");
        QTest::newRow("file part without a type")
            << "project-files" << formType << form({{field("cacheControl"), "60"}, {filePart({}), text}})
            << text << QByteArray("application/octet-stream") << QByteArray("max-age=60");
        QTest::newRow("contentType field for an untyped part")
            << "project-files" << formType
            << form({{field("cacheControl"), "60"}, {field("contentType"), "application/pdf"}, {filePart({}), text}})
            << text << QByteArray("application/pdf") << QByteArray("max-age=60");
        QTest::newRow("the part's type before the field")
            << "project-files" << formType
            << form({{field("contentType"), "text/html"}, {filePart("text/plain"), text}})
            << text << QByteArray("text/plain") << QByteArray("no-cache");
        QTest::newRow("cacheControl last")
            << "project-files" << formType << form({{filePart("text/plain"), text}, {field("cacheControl"), "120"}})
            << text << QByteArray("text/plain") << QByteArray("max-age=120");
        const QByteArray lines = "\r\nfirst\r\n\r\n--\r\nlast\r\n";
        QTest::newRow("CRLF inside the bytes")
            << "project-files" << formType << form({{field("cacheControl"), "3600"}, {filePart("text/plain"), lines}})
            << lines << QByteArray("text/plain") << QByteArray("max-age=3600");
        // Only CRLF, two dashes and the whole boundary end a part.
        const QByteArray lookalike = "x--" + boundary + "--\r\nx--" + boundary + "\r\n--" + boundary.chopped(1) + "\r\n";
        QTest::newRow("boundary inside the bytes")
            << "project-files" << formType << form({{field("cacheControl"), "3600"}, {filePart("text/plain"), lookalike}})
            << lookalike << QByteArray("text/plain") << QByteArray("max-age=3600");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char(i * 7));
        QTest::newRow("binary bytes, quoted boundary")
            << "project-files" << "multipart/form-data; boundary=\"" + boundary + "\"" << form({{filePart("application/octet-stream"), binary}})
            << binary << QByteArray("application/octet-stream") << QByteArray("no-cache");
        QTest::newRow("empty file")
            << "project-files" << formType << form({{filePart("text/plain"), {}}})
            << QByteArray() << QByteArray("text/plain") << QByteArray("no-cache");
        Headers most;
        for (int i = 1; i < MultipartForm::maxParts; ++i)
            most.append({field("f" + QByteArray::number(i)), "x"});
        most.append({filePart("text/plain"), text});
        QTest::newRow("as many parts as a form may have")
            << "project-files" << formType << form(most) << text << QByteArray("text/plain") << QByteArray("no-cache");
        // The limit is the part's, not the whole body's.
        const QByteArray fullImage = pngSignature + QByteArray(2 * 1024 * 1024 - pngSignature.size(), 'p');
        QTest::newRow("image at the bucket's limit")
            << "avatars" << formType << form({{field("cacheControl"), "31536000"}, {filePart("image/png"), fullImage}})
            << fullImage << QByteArray("image/png") << QByteArray("max-age=31536000");
    }
    void multipartStored()
    {
        QFETCH(QString, bucket);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, mime);
        QFETCH(QByteArray, cacheControl);
        const QString key = ownerIn(bucket) + "/form-" + QString::number(++m_keys) + ".bin";
        const HttpClient::Reply uploaded = as("editor").send("POST", "/storage/v1/object/" + bucket + "/" + key, body,
                                                             {{"Content-Type", contentType}});
        QCOMPARE(uploaded.status, 200);
        QCOMPARE(uploaded.json()["Key"].toString(), bucket + "/" + key);
        const HttpClient::Reply object = as("editor").get("/storage/v1/object/" + bucket + "/" + key);
        QCOMPARE(object.status, 200);
        QCOMPARE(object.body, bytes);
        QCOMPARE(object.header("Content-Type"), mime);
        QCOMPARE(object.header("Cache-Control"), cacheControl);
    }

    void uploadRefused_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QByteArray>("existing"); // the object already at the key; empty: none
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status"); // the body's statusCode
        QTest::addColumn<QString>("code");
        const QByteArray gif = "GIF89a" + QByteArray(32, 'g');
        QTest::newRow("upsert over a project file")
            << "project-files" << QByteArray("first") << Headers{{"Content-Type", "text/html"}, {"x-upsert", "true"}}
            << QByteArray("<script>alert(1)</script>") << "409" << "KeyAlreadyExists";
        QTest::newRow("upsert over an avatar")
            << "avatars" << png << Headers{{"Content-Type", "image/png"}, {"x-upsert", "true"}}
            << pngSignature + QByteArray(8, 'q') << "409" << "KeyAlreadyExists";
        QTest::newRow("upsert as a form")
            << "project-files" << QByteArray("first") << Headers{{"Content-Type", formType}, {"x-upsert", "true"}}
            << form({{filePart("text/plain"), "second"}}) << "409" << "KeyAlreadyExists";
        QTest::newRow("avatar that is no png")
            << "avatars" << QByteArray() << Headers{{"Content-Type", "image/png"}} << gif << "415" << "InvalidMimeType";
        QTest::newRow("form with a non-png avatar")
            << "avatars" << QByteArray() << Headers{{"Content-Type", formType}} << form({{filePart("image/png"), gif}})
            << "415" << "InvalidMimeType";
        QTest::newRow("form without a file part")
            << "project-files" << QByteArray() << Headers{{"Content-Type", formType}}
            << form({{field("cacheControl"), "3600"}, {field("contentType"), "text/plain"}}) << "400" << "InvalidRequest";
        QTest::newRow("form without a boundary")
            << "project-files" << QByteArray() << Headers{{"Content-Type", "multipart/form-data"}}
            << form({{filePart("text/plain"), "data"}}) << "400" << "InvalidRequest";
        QTest::newRow("form with another boundary")
            << "project-files" << QByteArray() << Headers{{"Content-Type", "multipart/form-data; boundary=other"}}
            << form({{filePart("text/plain"), "data"}}) << "400" << "InvalidRequest";
        QTest::newRow("form cut before its end")
            << "project-files" << QByteArray() << Headers{{"Content-Type", formType}}
            << form({{filePart("text/plain"), "data"}}).chopped(boundary.size() + 6) << "400" << "InvalidRequest";
        QTest::newRow("form part without its blank line")
            << "project-files" << QByteArray() << Headers{{"Content-Type", formType}}
            << "--" + boundary + "\r\n" + filePart("text/plain") + "data\r\n--" + boundary + "--\r\n" << "400" << "InvalidRequest";
        Headers tooMany;
        for (int i = 0; i < MultipartForm::maxParts; ++i)
            tooMany.append({field("f" + QByteArray::number(i)), "x"});
        tooMany.append({filePart("text/plain"), "data"});
        QTest::newRow("form of one part too many")
            << "project-files" << QByteArray() << Headers{{"Content-Type", formType}} << form(tooMany) << "400" << "InvalidRequest";
        QTest::newRow("form part over the limit")
            << "avatars" << QByteArray() << Headers{{"Content-Type", formType}}
            << form({{filePart("image/png"), pngSignature + QByteArray(2 * 1024 * 1024 + 1 - pngSignature.size(), 'p')}})
            << "413" << "EntityTooLarge";
    }
    void uploadRefused()
    {
        QFETCH(QString, bucket);
        QFETCH(QByteArray, existing);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, body);
        QFETCH(QString, status);
        QFETCH(QString, code);
        const QString path = "/storage/v1/object/" + bucket + "/" + ownerIn(bucket) + "/refused-" + QString::number(++m_keys) + ".png";
        const QByteArray existingType = bucket == "avatars" ? "image/png" : "text/plain";
        if (!existing.isEmpty())
            QCOMPARE(as("editor").send("POST", path, existing, {{"Content-Type", existingType}}).status, 200);

        const HttpClient::Reply reply = as("editor").send("POST", path, body, headers);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["statusCode"].toString(), status);
        QCOMPARE(reply.code(), code);
        const HttpClient::Reply object = as("editor").get(path);
        if (existing.isEmpty()) {
            QCOMPARE(object.status, 400);
            QCOMPARE(object.code(), "NoSuchKey");
        } else {
            QCOMPARE(object.status, 200);
            QCOMPARE(object.body, existing);
            QCOMPARE(object.header("Content-Type"), existingType);
        }
    }

    void servedHeaders_data()
    {
        QTest::addColumn<QString>("path"); // $P the project, $E the editor
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("private object") << "/storage/v1/object/project-files/$P/blob-3/Plan%20v2%20(final).html"
                                        << QByteArray("attachment; filename*=UTF-8''Plan%20v2%20%28final%29.html");
        QTest::newRow("private object, authenticated path")
            << "/storage/v1/object/authenticated/project-files/$P/blob-3/Plan%20v2%20(final).html"
            << QByteArray("attachment; filename*=UTF-8''Plan%20v2%20%28final%29.html");
        QTest::newRow("public image") << "/storage/v1/object/public/avatars/$E/photo-4.png" << QByteArray();
    }
    void servedHeaders()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, disposition);
        HttpClient editor = as("editor");
        editor.send("POST", "/storage/v1/object/project-files/" + m_project + "/blob-3/Plan%20v2%20(final).html",
                    "<html><script>alert(1)</script></html>", {{"Content-Type", "text/html"}});
        editor.send("POST", "/storage/v1/object/avatars/" + m_ids["editor"] + "/photo-4.png", png, {{"Content-Type", "image/png"}});
        const HttpClient::Reply object = editor.get(QString(path).replace("$P", m_project).replace("$E", m_ids["editor"]));
        QCOMPARE(object.status, 200);
        QCOMPARE(object.header("X-Content-Type-Options"), "nosniff");
        QCOMPARE(object.header("Content-Disposition"), disposition);
    }

    void keysRefused_data()
    {
        QTest::addColumn<QString>("key"); // as sent, after the bucket
        QTest::newRow("parent segment") << "$P/../$P/x.txt";
        QTest::newRow("encoded parent segment") << "$P/%2E%2E/x.txt";
        QTest::newRow("dot segment") << "$P/./x.txt";
        QTest::newRow("empty segment") << "$P//x.txt";
        QTest::newRow("absolute") << "/$P/x.txt";
        QTest::newRow("encoded slash") << "$P/a%2Fb/x.txt";
        QTest::newRow("encoded slash, lower case") << "$P/a%2fb/x.txt";
        QTest::newRow("encoded backslash") << "$P/a%5Cb/x.txt";
        QTest::newRow("encoded parent behind a slash") << "$P/..%2F..%2Fjwt-secret";
        QTest::newRow("nul") << "$P/a%00b/x.txt";
        QTest::newRow("trailing slash") << "$P/x/";
        QTest::newRow("too long") << "$P/" + QString(1100, 'k');
    }
    void keysRefused()
    {
        QFETCH(QString, key);
        const QByteArray path = "/storage/v1/object/project-files/" + QString(key).replace("$P", m_project).toUtf8();
        const auto [uploadStatus, upload] = raw("POST", path, "x");
        QCOMPARE(uploadStatus, 400);
        QCOMPARE(upload["code"].toString(), "InvalidKey");
        const auto [readStatus, read] = raw("GET", path, {});
        QCOMPARE(readStatus, 400);
        QCOMPARE(read["code"].toString(), "InvalidKey");
        // Nothing landed beside the server's own files.
        QVERIFY(!QFile::exists(m_dir.filePath("x.txt")));
    }

private:
    HttpClient as(const QString &who)
    {
        HttpClient client(m_server.url(), m_server.anonKey());
        if (who == "tampered")
            client.setToken(m_tokens.value("editor") + "x");
        else
            client.setToken(m_tokens.value(who));
        return client;
    }

    //! The first key segment the editor may write under in \a bucket.
    QString ownerIn(const QString &bucket) const { return bucket == "avatars" ? m_ids["editor"] : m_project; }

    //! Sends \a path exactly as given (an HTTP library would resolve dot segments first) with the
    //! editor's token; the status and the JSON body.
    std::pair<int, QJsonObject> raw(const QByteArray &method, const QByteArray &path, const QByteArray &body)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        if (!socket.waitForConnected(3000))
            return {0, {}};
        socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_tokens.value("editor")
                     + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray response;
        // Whole once the body holds the length its header gives.
        (void)QTest::qWaitFor([&] {
            response += socket.readAll();
            const qsizetype end = response.indexOf("\r\n\r\n");
            const qsizetype length = response.indexOf("Content-Length: ");
            return end > 0 && length > 0 && response.size() - end - 4 >= response.mid(length + 16, 12).split('\r').first().toInt();
        }, 3000);
        const int status = response.mid(9, 3).toInt();
        return {status, QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object()};
    }

    //! A GET with no key and no token, as an image loader sends it.
    HttpClient::Reply bare(const QByteArray &method, const QString &path)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.sendCustomRequest(QNetworkRequest(QUrl(m_server.url().toString() + path)), method);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        [&] { QVERIFY(finished.wait()); }();
        HttpClient::Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        delete reply;
        return out;
    }

    QTemporaryDir m_dir;
    LocalServer m_server;
    QHash<QString, QString> m_ids;
    QHash<QString, QByteArray> m_tokens;
    QString m_workspace, m_project;
    int m_keys = 0;
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
