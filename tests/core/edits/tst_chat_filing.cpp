/*
 * Sends local files through ChatFiling to a live test server, with a site that gives canned
 * classifier answers, and checks the resulting uploads, tree, chat and activity. The server and
 * user last for the whole run, while init() gives each test its own site, project and model. A
 * ChatUpload is a plain value, so the tests read it again by id after each step to see the new
 * state. Filing calls return no value on success or a sentence for the user, though a lost server
 * copy shows only in the upload's status.
 */
#include "core/edits/tree_edits.h"
#include "core/backend/backend.h"
#include "core/chat/upload_places.h"
#include "core/edits/chat_filing.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "platform/hosted/client.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/edits_store.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

// The options key is written even for an empty list. That matters, because an answer without the
// key counts as unreadable.
QByteArray answer(bool confident, const QString &path, const QJsonArray &options = {})
{
    const QJsonObject body{{"confident", confident},
                           {"summary", "A text file"},
                           {"suggestion", QJsonObject{{"path", path}}},
                           {"options", options}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row too, so rows of one test don't share a
// project.
class TestChatFiling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readOutcomes_data();
    void readOutcomes();
    void sample_data();
    void sample();
    void sendFromChatRowsAndNote();
    void noAskWithoutAMessage();
    void moveThenPutItThere();
    void putItThereStoresTheSentFile();
    void putItThereWithoutTheFileCreatesNothing();
    void putItThereStoresTheServersCopy();
    void undoWithTheNodeGone();
    void undoAndMoveLeaveAFolderAlone();
    void failedUndoStaysFiled();
    void filingsToOneNewNameShareOneFolder();
    void interruptedReadsAskOnLoad();

private:
    //! A local file \a name holding \a bytes.
    QString localFile(const QString &name, const QByteArray &bytes);
    //! Sends \a name with \a message while the classifier answers \a status and \a body;
    //! the upload as it ended.
    ChatUpload sendOne(const QString &name, const QString &message, int status, const QByteArray &body);
    // An unknown id gives a default-constructed upload, so a missing record shows up as a failed
    // comparison.
    ChatUpload upload(const QString &id) const { return ChatUpload::stored(*m_model).value(id); }
    QJsonArray serverRows(const QString &table);
    //! The message of the agent job the last ask started.
    QString lastAsked();
    void reload();
    qsizetype foldersNamed(const QString &name) const;

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<TestSupport::FixedSite> m_site;
    // Keeps the sent files on disk until the test object goes, since filing an upload later needs
    // its local file again.
    QTemporaryDir m_folder;
    QString m_userId;
    QString m_projectId;
    std::unique_ptr<ProjectModel> m_model;
};

void TestChatFiling::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = TestSupport::EditsStore::signInAda(*m_server, QUrl(QStringLiteral("https://vantoly.test")));
}

void TestChatFiling::init()
{
    // A new site has no request from an earlier test, which lets lastAsked() tell that nothing was
    // asked.
    m_site = std::make_unique<TestSupport::FixedSite>();
    // Has to precede the queries made through Backend::db() and the sends, which rely on these
    // addresses.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_site->url());
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    reload();
}

void TestChatFiling::cleanup()
{
    m_model.reset();
    m_site.reset();
}

// Replaces the model with one read from the server, so later checks see what was stored.
// References into the old model are invalid afterwards.
void TestChatFiling::reload()
{
    m_model = TestSupport::EditsStore::load(m_projectId, m_userId);
    QVERIFY(!m_model->error());
}

QString TestChatFiling::localFile(const QString &name, const QByteArray &bytes)
{
    // A folder of its own per file, so that names repeat as users' files do.
    static int made = 0;
    QDir().mkdir(m_folder.filePath(QString::number(++made)));
    const QString path = m_folder.filePath(QString::number(made) + u'/' + name);
    QFile file(path);
    // Stops the run on a short write, because the tests compare exact sizes. The file is flushed
    // and closed when it goes out of scope at the return.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Can't write the test file.");
    return path;
}

ChatUpload TestChatFiling::sendOne(const QString &name, const QString &message, int status, const QByteArray &body)
{
    // Set before the send, as the classifier is asked while sendFromChat() runs.
    m_site->answer(status, body);
    const QString path = localFile(name, "Interview notes\n");
    await(ChatFiling(*m_model).sendFromChat({path}, message));
    const QHash<QString, ChatUpload> all = ChatUpload::stored(*m_model);
    // Looks the upload up by file name, so within one test each call needs another name; with two
    // alike, hash order would decide which one comes back.
    for (const ChatUpload &upload : all) {
        if (upload.name == QFileInfo(path).fileName())
            return upload;
    }
    return {};
}

QJsonArray TestChatFiling::serverRows(const QString &table)
{
    // Reads past the model, straight from the server's table.
    return await(Backend::db().execute(Query(table).select(QStringLiteral("*")).eq(QStringLiteral("project_id"), m_projectId)));
}

QString TestChatFiling::lastAsked()
{
    // The request to the agent carries a job id, and the message itself sits in that job's row.
    // Without a request the id is empty and so is the result.
    const QString jobId = m_site->lastBody("/api/agent").value("jobId").toString();
    if (jobId.isEmpty())
        return {};
    const QJsonArray jobs = await(Backend::db().execute(
        Query(QStringLiteral("agent_jobs")).select(QStringLiteral("input")).eq(QStringLiteral("id"), jobId)));
    return jobs.at(0)[QLatin1String("input")][QLatin1String("message")].toString();
}

qsizetype TestChatFiling::foldersNamed(const QString &name) const
{
    // Matching by prefix and without case also counts a second folder such as "Notes 2", so a
    // count of 1 rules out near duplicates. Plain files of that name don't count.
    return std::count_if(m_model->files().cbegin(), m_model->files().cend(),
                         [&](const FileRow &row) { return row.isFolder() && row.name.startsWith(name, Qt::CaseInsensitive); });
}

void TestChatFiling::readOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("place"); //!< the filed node's folder path, or the picked target's label

    // A confident answer files the upload at once, even without a message.
    QTest::newRow("confident") << 200 << answer(true, "notes/") << "" << "filed" << "A text file" << "notes/";
    QTest::newRow("not confident") << 200 << answer(false, "notes/") << "" << "ask" << "A text file" << "notes/";
    // A message alongside the file makes an unsure answer good enough to file, since there is no
    // stop to ask the user.
    QTest::newRow("not confident, a message") << 200 << answer(false, "notes/") << "Keep it" << "filed" << "A text file"
                                              << "notes/";
    // A failed read falls back to the root and a fixed summary. With a message, as in the next
    // row, the upload is still filed there.
    QTest::newRow("401") << 401 << QByteArray(R"({"error":"Sign in again."})") << "" << "ask"
                         << ChatFiling::unreadableSummary() << "/";
    QTest::newRow("401, a message") << 401 << QByteArray() << "Keep it" << "filed" << ChatFiling::unreadableSummary() << "/";
    // Status 200 and "confident" don't help here: the missing key voids the whole answer, so its
    // summary "S" is dropped as well.
    QTest::newRow("no options key") << 200 << QByteArray(R"({"confident":true,"summary":"S","suggestion":{"path":"/"}})")
                                    << "" << "ask" << ChatFiling::unreadableSummary() << "/";
}

void TestChatFiling::readOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, finalStatus);
    QFETCH(QString, summary);
    QFETCH(QString, place);

    const ChatUpload upload = sendOne(QStringLiteral("a.txt"), message, status, body);
    QCOMPARE(upload.status, finalStatus);
    QCOMPARE(upload.summary, summary);
    // The target is set whether the upload was filed or waits for the user; the asking branch
    // below dereferences it.
    QVERIFY(upload.picked);
    if (finalStatus == QLatin1String("filed")) {
        QCOMPARE(upload.automatic, true);
        QCOMPARE(UploadPlaces::filedLocation(m_model->files(), upload), place);
        // Automatic filing signs the node with this fixed name, while filing by hand signs it with
        // the user's, as putItThereStoresTheSentFile() checks.
        const QString author = m_model->files().value(*upload.nodeId).bodyString("author").value_or(QString());
        QCOMPARE(author, QStringLiteral("Vantoly"));
        QVERIFY(TestSupport::serverActivity(m_projectId, 1).contains("filed " + upload.name + " in " + place));
    } else {
        // An upload that still asks must not have left a node behind.
        QVERIFY(!upload.nodeId);
        QCOMPARE(UploadPlaces::label(m_model->files(), *upload.picked), place);
    }
    // After a failed read the root is picked but not offered as an option.
    if (summary == ChatFiling::unreadableSummary())
        QVERIFY(upload.options.isEmpty());
    else
        QCOMPARE(upload.options, QList{*upload.suggestion}); // an empty options list offers the suggestion
    // The server holds the record as the model does.
    const QJsonArray records = serverRows(QStringLiteral("project_records"));
    const auto stored = std::find_if(records.begin(), records.end(), [&](const QJsonValue &row) {
        return row[QLatin1String("id")].toString() == upload.id;
    });
    QVERIFY(stored != records.end());
    // Comparing whole values also proves that the JSON form loses no compared field.
    QCOMPARE(ChatUpload::fromJson((*stored)[QLatin1String("data")]), upload);
}

void TestChatFiling::sample_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Undefined stands for a request without the key, which is what QJsonObject::value() returns
    // for a missing one. It differs from the empty string that an empty file sends.
    QTest::addColumn<QJsonValue>("sample");

    QByteArray long_ = QByteArray("x").repeated(100 * 1024);
    // 102400 bytes go in and 2000 characters come out, while the reported size stays that of the
    // whole file.
    QTest::newRow("100 KB of text") << long_ << QJsonValue(QString(2000, u'x'));
    // "é" is two bytes: the 8000th byte is its first half.
    QTest::newRow("cut multi-byte character") << QByteArray("a").repeated(7999) + QByteArray("é").repeated(10)
                                              << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("empty") << QByteArray() << QJsonValue(QString());
    // The bytes 0x89, 0xff and 0xfe aren't valid UTF-8 here, so no sample is sent.
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10) << QJsonValue(QJsonValue::Undefined);
    // "e" with a combining accent is one visible character but two QChars and three bytes. 2100 of
    // them make 6300 bytes, and the sample keeps 2000 whole pairs, or 4000 QChars; counting QChars
    // would keep half as many.
    QTest::newRow("graphemes") << QString(QStringLiteral("e\u0301")).repeated(2100).toUtf8()
                               << QJsonValue(QString(QStringLiteral("e\u0301")).repeated(2000));
}

void TestChatFiling::sample()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QJsonValue, sample);
    m_site->answer(200, answer(false, "/"));
    const QString path = localFile(QStringLiteral("s.txt"), bytes);
    await(ChatFiling(*m_model).sendFromChat({path}, QString()));
    const QJsonObject sent = m_site->lastBody("/api/classify");
    QCOMPARE(sent.value("sample"), sample);
    QCOMPARE(sent.value("size").toInteger(), bytes.size());
    // The type follows the .txt name, so it's text/plain even for the row whose bytes aren't text.
    QCOMPARE(sent.value("mime").toString(), QStringLiteral("text/plain"));
}

void TestChatFiling::sendFromChatRowsAndNote()
{
    m_site->answer(200, answer(true, "notes/"));
    const QStringList paths{localFile("a.txt", "one"), localFile("b.txt", "two")};
    bool recordsFirst = false;
    connect(m_model.get(), &ProjectModel::chatChanged, this, [&] {
        // Turns true at a chat change that finds both upload records in the model, so a card shown
        // then has a record to refer to.
        if (!recordsFirst)
            recordsFirst = ChatUpload::stored(*m_model).size() == 2;
    });
    await(ChatFiling(*m_model).sendFromChat(paths, QStringLiteral("Where do these go?")));
    QVERIFY(recordsFirst);

    const QList<ChatMessage> &chat = m_model->chat();
    QCOMPARE(chat.size(), 4); // the user's row, two cards, the agent's placeholder
    QCOMPARE(chat.at(0).role, QStringLiteral("user"));
    QCOMPARE(chat.at(0).text, QStringLiteral("Where do these go?"));
    QCOMPARE(chat.at(0).attachments.size(), 2);
    const QDateTime sent = When::parse(chat.at(0).at);
    for (int i = 1; i <= 2; ++i) {
        // The cards are stamped 1 and 2 ms after the user's row, which keeps the rows in order
        // when sorted by time.
        QCOMPARE(sent.msecsTo(When::parse(chat.at(i).at)), i);
        // Card 1 belongs to attachment 0 and card 2 to attachment 1, as row 0 is the user's.
        QCOMPARE(std::get<ChatCard::Upload>(chat.at(i).cards->first().value).uploadId, chat.at(0).attachments.at(i - 1));
    }
    QVERIFY(chat.at(3).streaming);
    QCOMPARE(serverRows("chat_messages").size(), 4);

    // Built in attachment order, since the message lists the places that way: "(Attached, now at
    // `notes/a.txt`, `notes/b.txt`.)".
    QStringList places;
    for (const QString &id : chat.at(0).attachments)
        places.append(u'`' + QStringLiteral("notes/") + upload(id).name + u'`');
    QCOMPARE(lastAsked(), QStringLiteral("Where do these go?\n\n(Attached, now at %1.)").arg(places.join(", ")));
    // Both files went to a folder that didn't exist yet, and had to share the one created.
    QCOMPARE(foldersNamed("notes"), 1);
}

void TestChatFiling::noAskWithoutAMessage()
{
    m_site->answer(200, answer(false, "notes/"));
    await(ChatFiling(*m_model).sendFromChat({localFile("a.txt", "one")}, QString()));
    // The user's row and one card; no placeholder, because the agent wasn't asked.
    QCOMPARE(m_model->chat().size(), 2);
    QVERIFY(lastAsked().isEmpty());
    // Without files the call does nothing, even with a text, so the chat keeps its 2 rows.
    await(ChatFiling(*m_model).sendFromChat({}, QStringLiteral("Only text")));
    QCOMPARE(m_model->chat().size(), 2);
}

void TestChatFiling::moveThenPutItThere()
{
    const ChatUpload filed = sendOne("a.txt", QString(), 200, answer(true, "notes/"));
    QCOMPARE(filed.status, QStringLiteral("filed"));
    const QString node = *filed.nodeId;

    // With false the node stays in the tree and the upload goes back to asking, keeping its
    // nodeId. With true, as in the undo tests, the node is removed.
    QCOMPARE(await(ChatFiling(*m_model).unfile(filed, false)), std::nullopt);
    ChatUpload asking = upload(filed.id);
    QCOMPARE(asking.status, QStringLiteral("ask"));
    QCOMPARE(asking.nodeId, node);
    QCOMPARE(asking.automatic, false);
    QCOMPARE(asking.summary, filed.summary);

    // Picking a place records the choice but moves nothing; the upload keeps asking until file()
    // is called.
    await(ChatFiling(*m_model).pick(asking, UploadTarget::root()));
    asking = upload(filed.id);
    QCOMPARE(asking.status, QStringLiteral("ask"));
    QCOMPARE(await(ChatFiling(*m_model).file(asking, std::nullopt, false, std::nullopt)), std::nullopt);
    const ChatUpload moved = upload(filed.id);
    QCOMPARE(moved.status, QStringLiteral("filed"));
    // The same node id shows that filing moved the existing node and didn't store a second one.
    QCOMPARE(moved.nodeId, node);
    QCOMPARE(moved.automatic, false);
    QCOMPARE(m_model->files().value(node).parentId, std::nullopt);
    // One step logs two lines, the move and the filing. The order isn't checked.
    const QStringList lines = TestSupport::serverActivity(m_projectId, 3);
    QVERIFY(lines.contains("moved " + filed.name + " to /"));
    QVERIFY(lines.contains("filed " + filed.name + " in /"));
}

void TestChatFiling::putItThereStoresTheSentFile()
{
    const ChatUpload asking = sendOne("a.txt", QString(), 200, answer(false, "notes/"));
    QCOMPARE(asking.status, QStringLiteral("ask"));
    // No value means success. The bytes come from the local file that sendOne() left on disk.
    QCOMPARE(await(ChatFiling(*m_model).file(asking, std::nullopt, false, std::nullopt)), std::nullopt);
    const ChatUpload filed = upload(asking.id);
    QCOMPARE(filed.status, QStringLiteral("filed"));
    QCOMPARE(filed.automatic, false);
    QCOMPARE(UploadPlaces::filedLocation(m_model->files(), filed), QStringLiteral("notes/"));
    QCOMPARE(m_model->files().value(*filed.nodeId).bodyString("author"), QStringLiteral("ada"));
}

void TestChatFiling::putItThereWithoutTheFileCreatesNothing()
{
    m_site->answer(200, answer(false, "notes/"));
    const QString path = localFile("a.txt", "one");
    await(ChatFiling(*m_model).sendFromChat({path}, QString()));
    const ChatUpload asking = ChatUpload::stored(*m_model).cbegin().value();
    // Gone after the send but before the filing, so the path is known and the file is not.
    QVERIFY(QFile::remove(path));
    QCOMPARE(await(ChatFiling(*m_model).file(asking, std::nullopt, false, std::nullopt)),
             QStringLiteral("Attach the file again to file it."));
    // The record must be untouched in every compared field, so the user can attach the file again
    // and retry.
    QCOMPARE(upload(asking.id), asking);
    // The file has to be checked before the target folder is made, or a failed filing would leave
    // an empty "notes" behind.
    QCOMPARE(foldersNamed("notes"), 0);

    // Nor an upload this run never sent.
    ChatUpload foreign = asking;
    foreign.id = "up-elsewhere";
    QCOMPARE(await(ChatFiling(*m_model).file(foreign, std::nullopt, false, std::nullopt)),
             QStringLiteral("Attach the file again to file it."));
    QCOMPARE(foldersNamed("notes"), 0);
}

void TestChatFiling::putItThereStoresTheServersCopy()
{
    // Attached in an earlier run, or by another client: the server keeps the file's bytes.
    const QString key = m_projectId + QStringLiteral("/blob-kept/interview-3.txt");
    // 12 bytes with the line break, matching the size given to the record below.
    await(Backend::db().storage().upload(QStringLiteral("project-files"), key, "Interview 3\n"));
    const QString folder = await(ProjectEdits::of(*m_model).tree().createFolder(QStringLiteral("research"), std::nullopt));
    // Built by hand under an id this run never sent, so there is no local path for it and blobKey
    // is the way to the bytes.
    ChatUpload kept;
    kept.id = "up-kept";
    kept.name = "interview-3.txt";
    kept.size = 12;
    kept.mime = "text/plain";
    kept.status = "ask";
    kept.options = {UploadTarget::folder(folder)};
    kept.picked = UploadTarget::folder(folder);
    kept.blobKey = key;
    m_model->changeRecords("upload", {kept.id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(kept.id, kept.toJson()); });

    QCOMPARE(await(ChatFiling(*m_model).file(kept, std::nullopt, false, std::nullopt)), std::nullopt);
    const ChatUpload filed = upload(kept.id);
    QCOMPARE(filed.status, QStringLiteral("filed"));
    QCOMPARE(UploadPlaces::filedLocation(m_model->files(), filed), QStringLiteral("research/"));
    const FileRow node = m_model->files().value(*filed.nodeId);
    QCOMPARE(node.name, QStringLiteral("interview-3.txt"));
    // Proves that the content was fetched from the server, as no local file holds it.
    QCOMPARE(node.bodyString("text"), QStringLiteral("Interview 3\n"));
    QVERIFY(TestSupport::serverActivity(m_projectId, 2).contains("filed interview-3.txt in research/"));

    // A copy the server no longer has: the upload asks again, nothing is stored.
    ChatUpload lost = kept;
    lost.id = "up-lost";
    lost.blobKey = m_projectId + QStringLiteral("/blob-gone/a.txt");
    m_model->changeRecords("upload", {lost.id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(lost.id, lost.toJson()); });
    const qsizetype files = m_model->files().size();
    // Reports no sentence although nothing was filed; the status tells the outcome, so callers
    // can't take an empty result as proof of filing.
    QCOMPARE(await(ChatFiling(*m_model).file(lost, std::nullopt, false, std::nullopt)), std::nullopt);
    QCOMPARE(upload(lost.id).status, QStringLiteral("ask"));
    QCOMPARE(m_model->files().size(), files);
}

void TestChatFiling::undoWithTheNodeGone()
{
    const ChatUpload filed = sendOne("a.txt", QString(), 200, answer(true, "/"));
    // Deletes the node behind the upload's back; the undo must then succeed with nothing left to
    // delete.
    await(ProjectEdits::of(*m_model).tree().deleteNode(*filed.nodeId));
    QCOMPARE(await(ChatFiling(*m_model).unfile(filed, true)), std::nullopt);
    const ChatUpload removed = upload(filed.id);
    QCOMPARE(removed.status, QStringLiteral("removed"));
    // The id is kept when the node was already gone, but cleared when the undo deletes the node
    // itself, as for b.txt below.
    QCOMPARE(removed.nodeId, filed.nodeId);
    QCOMPARE(removed.automatic, false);

    const ChatUpload another = sendOne("b.txt", QString(), 200, answer(true, "/"));
    QCOMPARE(await(ChatFiling(*m_model).unfile(another, true)), std::nullopt);
    QCOMPARE(upload(another.id).nodeId, std::nullopt);
    QVERIFY(!m_model->files().contains(*another.nodeId));
}

void TestChatFiling::undoAndMoveLeaveAFolderAlone()
{
    const QString folder = await(ProjectEdits::of(*m_model).tree().createFolder(QStringLiteral("keep"), std::nullopt));
    ChatUpload crafted;
    crafted.id = "up-crafted";
    crafted.name = "a.txt";
    crafted.mime = "text/plain";
    crafted.status = "filed";
    // Points a filed upload at a folder, which sending a file doesn't produce. Undo must not
    // delete that folder and whatever it holds.
    crafted.nodeId = folder;
    m_model->changeRecords("upload", {crafted.id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(crafted.id, crafted.toJson()); });

    QCOMPARE(await(ChatFiling(*m_model).unfile(crafted, true)), std::nullopt);
    QVERIFY(m_model->files().contains(folder));
    // The upload still counts as undone, though its node was spared.
    QCOMPARE(upload(crafted.id).status, QStringLiteral("removed"));

    // The local copy still says "filed" with the folder as its node. Filing it must not move the
    // folder, and with no file to store instead it ends in the request to attach again.
    crafted.picked = UploadTarget::newFolder("elsewhere");
    QCOMPARE(await(ChatFiling(*m_model).file(crafted, std::nullopt, false, std::nullopt)),
             QStringLiteral("Attach the file again to file it."));
    QCOMPARE(m_model->files().value(folder).parentId, std::nullopt);
    QCOMPARE(foldersNamed("elsewhere"), 0);
}

void TestChatFiling::failedUndoStaysFiled()
{
    const ChatUpload filed = sendOne("a.txt", QString(), 200, answer(true, "/"));
    m_server->stop();
    const std::optional<QString> sentence = await(ChatFiling(*m_model).unfile(filed, true));
    // Restarted before the first check, because a failing QVERIFY leaves the function and the next
    // test would find no server.
    m_server->restart();
    QVERIFY(sentence && sentence->startsWith("Couldn't remove it: "));
    QCOMPARE(upload(filed.id).status, QStringLiteral("filed"));
    // The failed undo must leave the upload tied to its node, so that it can be tried again.
    QCOMPARE(upload(filed.id).nodeId, filed.nodeId);
}

void TestChatFiling::filingsToOneNewNameShareOneFolder()
{
    // A plain file already called "notes" sits at the root, and resolving the folder name must not
    // settle on it.
    QJsonObject file{{"project_id", m_projectId}, {"id", "notes-file"}, {"parent_id", QJsonValue::Null},
                     {"name", "notes"}, {"type", "file"}, {"kind", "text"}, {"feeds", QJsonArray()}};
    m_server->insertRows("files", {file});
    reload();
    // Both tasks start before either is awaited, so the second asks while the first folder may
    // still be under way. " Notes " has to match "notes" despite its spaces and capital.
    auto first = ChatFiling(*m_model).resolve(UploadTarget::newFolder("notes"));
    auto second = ChatFiling(*m_model).resolve(UploadTarget::newFolder(" Notes "));
    const std::optional<QString> a = await(std::move(first));
    const std::optional<QString> b = await(std::move(second));
    QVERIFY(a);
    QCOMPARE(b, a);
    QCOMPARE(await(ChatFiling(*m_model).resolve(UploadTarget::newFolder("NOTES"))), a);
    // The folder is named as the first request wrote it.
    QCOMPARE(m_model->files().value(*a).name, QStringLiteral("notes"));
    QCOMPARE(foldersNamed("notes"), 1);
    reload();
    QCOMPARE(foldersNamed("notes"), 1); // and the server has it

    // A folder of that name lower in the tree is not reused.
    const QString nested = await(ProjectEdits::of(*m_model).tree().createFolder("inner", *a));
    // A new folder is meant for the root, so "inner" inside "notes" is no match and another id
    // comes back.
    QCOMPARE(await(ChatFiling(*m_model).resolve(UploadTarget::newFolder("inner"))) == nested, false);
    // A target given by id is never created: an id that isn't in the tree resolves to nothing.
    QCOMPARE(await(ChatFiling(*m_model).resolve(UploadTarget::folder("gone"))), std::nullopt);
}

void TestChatFiling::interruptedReadsAskOnLoad()
{
    ChatUpload reading;
    reading.id = "up-left";
    reading.name = "a.txt";
    reading.mime = "text/plain";
    reading.status = "reading";
    // Differs from the first in its id alone, so what happens on load depends on the message
    // below.
    ChatUpload other = reading;
    other.id = "up-not-mine";
    for (const ChatUpload &upload : {reading, other})
        m_server->insertRows("project_records", {QJsonObject{{"project_id", m_projectId}, {"collection", "upload"},
                                                             {"id", upload.id}, {"data", upload.toJson()}}});
    // The user's own message attaches just "up-left". That link marks an upload as this user's to
    // settle; "up-not-mine" has none and must stay as it is, since someone else may still be
    // reading it.
    m_server->insertRows("chat_messages", {QJsonObject{{"project_id", m_projectId}, {"id", "m-1"}, {"owner_id", m_userId},
                                                       {"role", "user"}, {"text", ""},
                                                       {"attachments", QJsonArray{QJsonObject{{"uploadId", reading.id}}}}}});
    // Loading is what turns the unfinished read into a question, with the root picked and the
    // summary of a failed read.
    reload();
    const ChatUpload settled = upload(reading.id);
    QCOMPARE(settled.status, QStringLiteral("ask"));
    QCOMPARE(settled.summary, ChatFiling::unreadableSummary());
    QCOMPARE(settled.picked, UploadTarget::root());
    QCOMPARE(upload(other.id).status, QStringLiteral("reading"));
    // The macro evaluates the lambda again on each try, so each one loads a new model and checks
    // that the status holds across loads.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            reload();
            return upload(reading.id).status;
        }(),
        QStringLiteral("ask"), 4000);
}

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the awaited
// tasks need.
QTEST_GUILESS_MAIN(TestChatFiling)
#include "tst_chat_filing.moc"
