/*
 * Takes document, tree, record, chat and story writes through outages and refusals, and checks
 * what the outbox keeps, sends later or gives up. TestOutbox::write() describes one kind of write
 * as a Write, and the table tests run it against a stopped server, a SilentServer on the same port
 * or a server that refuses. Dropping the model and loading a new one stands for a restart of the
 * app, so a kept write has to outlive its model. init() lays down the same three documents for
 * each test, and the write kinds rely on their ids and versions.
 */
#include "core/backend/backend.h"
#include "core/edits/chat_edits.h"
#include "core/edits/document_edits.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/edits/story_edits.h"
#include "core/edits/tree_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/edits_store.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using Hosted::Query;
using TestSupport::await;

namespace {

//! Takes connections on a port and never answers, until closed: then they drop.
class SilentServer
{
public:
    // Listens on the port the stopped fixture has left, so the client reaches it without a change
    // of url. Whether the port could be had shows only in listening().
    explicit SilentServer(quint16 port)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Runs until no connection is waiting, so none is missed if several have queued up
            // behind one signal.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_sockets.append(socket);
        });
    }
    bool listening() const { return m_server.isListening(); }
    // Counts the connections taken so far; dropped ones stay in the list.
    qsizetype connections() const { return m_sockets.size(); }
    // abort() drops each connection at once, so a waiting client gets an error instead of running
    // into a timeout. Closing the listener then frees the port for the fixture's restart.
    void close()
    {
        for (QTcpSocket *socket : std::as_const(m_sockets))
            socket->abort();
        m_server.close();
    }

private:
    QTcpServer m_server;
    // Owned by m_server, which is their parent; the list only points at them.
    QList<QTcpSocket *> m_sockets;
};

//! One kind of write for the table: how to start it, whether its result shows in a
//! store, and how many copies of it the server holds.
struct Write
{
    // True for a write that is kept during an outage and sent later, false for one that fails and
    // is undone. The tests take their expected path and counts from it.
    bool replayable = false;
    std::function<QCoro::Task<>(ProjectModel &)> start;
    std::function<bool(ProjectModel &)> shown;
    // Gives 1 when the write has taken effect exactly once. For approve, status and delete it
    // tells whether the change is in force: delete gives 1 once the row is gone.
    std::function<qsizetype()> onServer;
};

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void writesOutlastAnOutage_data();
    void writesOutlastAnOutage();
    void refusedWritesAreUndone_data();
    void refusedWritesAreUndone();
    void saveOverADraftApprovedMeanwhileBecomesANewDraft();
    void draftsCountWhatTheServerHolds_data();
    void draftsCountWhatTheServerHolds();

private:
    void reload();
    QJsonArray rows(const QString &table, const QString &column = {}, const QString &value = {});
    void insertDoc(const QString &id, const QList<std::pair<QString, QString>> &versions, const QJsonObject &extra = {});
    Write write(const QString &kind);
    static void writeTable();

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Remembered because the silent server needs the port while the fixture is down.
    QUrl m_url;
    QString m_userId;
    QString m_projectId;
    std::unique_ptr<ProjectModel> m_model;
};

void TestOutbox::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_url = m_server->url();
    m_userId = TestSupport::EditsStore::signInAda(*m_server, m_url);
}

// Leaves p with an approved v1, q with an approved v1 and a draft v2, and s as a story with a
// draft v1. The table saves and deletes p, approves q and moves s, and the draft counts depend on
// there being exactly two drafts. The model is loaded last so that it sees them all.
void TestOutbox::init()
{
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    insertDoc(u"p"_qs, {{u"approved"_qs, u"A\n"_qs}});
    insertDoc(u"q"_qs, {{u"approved"_qs, u"A\n"_qs}, {u"draft"_qs, u"B\n"_qs}});
    insertDoc(u"s"_qs, {{u"draft"_qs, u"# ACM-1 Pay\n\n**Status:** Ready\n"_qs}},
              {{"story", QJsonObject{{"key", "ACM-1"}, {"status", "ready"}, {"owner", ""}, {"points", 3}, {"sprint", 0}}},
               {"doc_role", "story"}});
    reload();
}

void TestOutbox::cleanup()
{
    m_model.reset();
    // A test that fails during its outage returns before its own restart, and the next init()
    // needs a running server.
    if (!m_server->isRunning())
        m_server->restart();
}

// The new model is loaded before the assignment drops the old one, so for a moment both exist. A
// test that plays a restart of the app therefore resets m_model first.
void TestOutbox::reload()
{
    m_model = TestSupport::EditsStore::load(m_projectId, m_userId);
}

// Reads a table past the model, narrowed to this test's project and, if a column is given, to one
// value in it. The server is shared, so without the project filter rows of earlier tests would be
// counted too.
QJsonArray TestOutbox::rows(const QString &table, const QString &column, const QString &value)
{
    Query query = Query(table).select(QStringLiteral("*")).eq(QStringLiteral("project_id"), m_projectId);
    if (!column.isEmpty())
        query.eq(column, value);
    return await(Backend::db().execute(query));
}

// Writes straight to the server, so a model sees the document only after a load. Versions are
// numbered from 1 in list order.
void TestOutbox::insertDoc(const QString &id, const QList<std::pair<QString, QString>> &versions, const QJsonObject &extra)
{
    QJsonObject file{{"project_id", m_projectId}, {"id", id},          {"parent_id", QJsonValue::Null},
                     {"name", id + u".md"_qs},    {"type", "file"},    {"kind", "markdown"}};
    // Goes in after the base fields, so a key given in extra replaces the base value of the same
    // name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        file.insert(it.key(), it.value());
    m_server->insertRows(QStringLiteral("files"), {file});
    QJsonArray list;
    for (qsizetype i = 0; i < versions.size(); ++i)
        list.append(QJsonObject{{"project_id", m_projectId}, {"file_id", id}, {"v", i + 1}, {"status", versions[i].first},
                                {"content", versions[i].second}, {"note", "n"}, {"author", "ada"}, {"date", "2026-03-01"}});
    m_server->insertRows(QStringLiteral("file_versions"), list);
}

// The functions take the model as an argument instead of capturing it, because the outage test
// uses one Write on two models: the one that made the write and the one loaded after the restart.
// A kind that matches none of the conditions ends up as delete.
Write TestOutbox::write(const QString &kind)
{
    // Counts by a part of the name, so a second copy under a slightly different name is counted as
    // well.
    const auto named = [this](const QString &part) {
        return [this, part] {
            qsizetype count = 0;
            for (const QJsonValue &row : rows(QStringLiteral("files")))
                count += row.toObject().value("name").toString().contains(part);
            return count;
        };
    };
    const auto listed = [](const QString &part) {
        return [part](ProjectModel &model) {
            return std::any_of(model.files().cbegin(), model.files().cend(),
                               [&](const FileRow &row) { return row.name.contains(part); });
        };
    };
    if (kind == u"save")
        return {true,
                [](ProjectModel &model) { return ProjectEdits::of(model).documents().saveDraft(u"p"_qs, u"A!\n"_qs); },
                [](ProjectModel &model) { return model.latest(u"p"_qs)->content == u"A!\n"; },
                [this] {
                    // Matches the saved text, so the approved v1 with its "A\n" is left out and a
                    // save sent twice as two versions would give 2.
                    const QJsonArray versions = rows(QStringLiteral("file_versions"), QStringLiteral("file_id"), u"p"_qs);
                    return qsizetype(std::count_if(versions.begin(), versions.end(), [](const QJsonValue &v) {
                        return v.toObject().value("content").toString() == u"A!\n";
                    }));
                }};
    // start must return a plain Task<>, so createFile() is awaited inside a small coroutine that
    // passes on no result.
    if (kind == u"file")
        return {true, [](ProjectModel &model) -> QCoro::Task<> { co_await ProjectEdits::of(model).tree().createFile(u"notes.md"_qs, std::nullopt); },
                listed(u"notes"_qs), named(u"notes"_qs)};
    // The title "Offline story" is looked for as "offline-story" in the file name. The coroutine
    // reads kind from the lambda's capture, so the Write that holds the lambda has to live until
    // the task has ended.
    if (kind == u"story" || kind == u"epic")
        return {true,
                [kind](ProjectModel &model) -> QCoro::Task<> {
                    co_await ProjectEdits::of(model).tree().createStory(kind, u"Offline "_qs + kind, std::nullopt, 0);
                },
                listed(u"offline-"_qs + kind), named(u"offline-"_qs + kind)};
    if (kind == u"comment") {
        const QString text = u"An offline comment"_qs;
        return {true, [text](ProjectModel &model) { return ProjectEdits::of(model).records().addComment(text, std::nullopt); },
                [text](ProjectModel &model) {
                    const QList<NoteComment> comments = model.comments();
                    return std::any_of(comments.cbegin(), comments.cend(), [&](const NoteComment &c) { return c.text == text; });
                },
                [this, text] {
                    qsizetype count = 0;
                    for (const QJsonValue &row : rows(QStringLiteral("project_records"), QStringLiteral("collection"), u"comment"_qs))
                        count += row.toObject().value("data").toObject().value("text").toString() == text;
                    return count;
                }};
    }
    if (kind == u"chat") {
        const QString text = u"An offline question"_qs;
        return {true, [text](ProjectModel &model) { return ProjectEdits::of(model).chat().ask(text); },
                [text](ProjectModel &model) {
                    return std::any_of(model.chat().cbegin(), model.chat().cend(), [&](const ChatMessage &m) { return m.text == text; });
                },
                [this, text] {
                    // The result is 1 only for one message with one job. Any other mix has 10
                    // added so that it cannot pass for 1: one message with two jobs gives 11, no
                    // message at all gives 10. This kind therefore doesn't fit a test that expects
                    // 0.
                    qsizetype count = 0;
                    for (const QJsonValue &row : rows(QStringLiteral("chat_messages"), QStringLiteral("role"), u"user"_qs))
                        count += row.toObject().value("text").toString() == text;
                    // One job per turn, too.
                    return count == 1 && rows(QStringLiteral("agent_jobs")).size() == 1 ? 1 : count + 10;
                }};
    }
    if (kind == u"approve")
        return {false, [](ProjectModel &model) { return ProjectEdits::of(model).documents().approve(u"q"_qs, 2); },
                [](ProjectModel &model) { return !model.latest(u"q"_qs)->isDraft(); },
                [this] {
                    // Looks at v2 alone, since q's v1 is approved from the start and would count
                    // before anything was sent.
                    const QJsonArray versions = rows(QStringLiteral("file_versions"), QStringLiteral("file_id"), u"q"_qs);
                    return qsizetype(std::count_if(versions.begin(), versions.end(), [](const QJsonValue &v) {
                        return v.toObject().value("v").toInteger() == 2 && v.toObject().value("status").toString() == u"approved";
                    }));
                }};
    if (kind == u"status")
        return {false,
                [](ProjectModel &model) {
                    return ProjectEdits::of(model).stories().setStatus(u"s"_qs, u"in_progress"_qs, std::nullopt, {});
                },
                [](ProjectModel &model) { return model.files().value(u"s"_qs).story->status == u"in_progress"; },
                [this] {
                    const QJsonArray files = rows(QStringLiteral("files"), QStringLiteral("id"), u"s"_qs);
                    return qsizetype(files.first().toObject().value("story").toObject().value("status").toString() == u"in_progress");
                }};
    // delete
    return {false, [](ProjectModel &model) { return ProjectEdits::of(model).tree().deleteNode(u"p"_qs); },
            [](ProjectModel &model) { return !model.files().contains(u"p"_qs); },
            [this] { return qsizetype(rows(QStringLiteral("files"), QStringLiteral("id"), u"p"_qs).isEmpty()); }};
}

// Nine kinds and two outages make 18 rows. With "stopped" there is no server to reach; with
// "silent" the connection is taken and the request is cut off while it waits for an answer.
void TestOutbox::writeTable()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outage");
    for (const char *outage : {"stopped", "silent"}) {
        for (const char *kind : {"save", "file", "story", "epic", "comment", "chat", "approve", "status", "delete"})
            QTest::addRow("%s, server %s", kind, outage) << QString::fromLatin1(kind) << QString::fromLatin1(outage);
    }
}

void TestOutbox::writesOutlastAnOutage_data()
{
    writeTable();
}

void TestOutbox::writesOutlastAnOutage()
{
    QFETCH(QString, kind);
    QFETCH(QString, outage);
    const Write made = write(kind);
    m_server->stop();
    std::unique_ptr<SilentServer> silent;
    if (outage == u"silent") {
        // Works only after the stop() above, as two servers cannot listen on the port at once.
        silent = std::make_unique<SilentServer>(m_url.port());
        QVERIFY(silent->listening());
    }

    QCoro::Task<> task = made.start(*m_model);
    if (silent) {
        // The request went out and hangs; a replayable write is on disk already.
        QTRY_VERIFY_WITH_TIMEOUT(silent->connections() > 0, 5000);
        QCOMPARE(ProjectEdits::of(*m_model).outbox().pending().isEmpty(), !made.replayable);
        // Cuts off the hanging request, so the await below ends with an error.
        silent->close();
    }
    bool kept = false;
    bool failed = false;
    // Handlers are tried in order, so Kept has to come before the general one, or a kept write
    // could be counted as a failed one.
    try {
        await(std::move(task));
    } catch (const Outbox::Kept &) {
        kept = true;
    } catch (const std::exception &) {
        failed = true;
    }
    if (made.replayable) {
        // Chat turns say it in their reply instead of throwing.
        QVERIFY(kept || kind == u"chat");
        QVERIFY(made.shown(*m_model));
        // A story's folders wait with it.
        QVERIFY(!ProjectEdits::of(*m_model).outbox().pending().isEmpty());
    } else {
        QVERIFY(failed);
        QVERIFY(!made.shown(*m_model));
        QVERIFY(ProjectEdits::of(*m_model).outbox().pending().isEmpty());
    }

    // The app starts again once the server is back: the new store sends what was kept.
    m_model.reset();
    // The silent server has let go of the port by now, and reload() needs a server that answers.
    m_server->restart();
    reload();
    // Nothing in this test calls flush(), so loading the new model has to set off the sending by
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(ProjectEdits::of(*m_model).outbox().pending().isEmpty(), 5000);
    QCOMPARE(made.onServer(), made.replayable ? 1 : 0);
    QCOMPARE(made.shown(*m_model), made.replayable);
    // Once more, as the next reconnect would: nothing is sent twice.
    await(m_model->load());
    // A count of 2 would mean that the second load sent a delivered write again.
    QCOMPARE(made.onServer(), made.replayable ? 1 : 0);
}

void TestOutbox::refusedWritesAreUndone_data()
{
    QTest::addColumn<QString>("kind");
    // Stakeholders may comment and chat; a refused comment is in the project edits' tests.
    for (const char *kind : {"save", "file", "story", "epic", "approve", "status", "delete"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestOutbox::refusedWritesAreUndone()
{
    QFETCH(QString, kind);
    const Write made = write(kind);
    // The server takes no changes from a stakeholder.
    await(Backend::db().execute(Query(QStringLiteral("project_members"))
                                    .update({{"roles", QJsonArray{"stakeholder"}}})
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("user_id"), m_userId)));
    // Stays empty if nothing is thrown, so a write that went through fails the check after the try
    // block.
    QString sentence;
    try {
        await(made.start(*m_model));
    } catch (const Outbox::Kept &) {
        QFAIL("a refused write was kept");
    } catch (const std::exception &error) {
        sentence = QString::fromUtf8(error.what());
    }
    QVERIFY(!sentence.isEmpty());
    // Only the replayable kinds are held to this wording; for the others some message is enough.
    if (made.replayable)
        QVERIFY2(sentence.contains(u" wasn't saved: "_qs), qPrintable(sentence));
    QVERIFY(!made.shown(*m_model));
    QVERIFY(ProjectEdits::of(*m_model).outbox().pending().isEmpty());
    QCOMPARE(made.onServer(), 0);
}

void TestOutbox::saveOverADraftApprovedMeanwhileBecomesANewDraft()
{
    m_server->stop();
    QVERIFY(TestSupport::failure<Outbox::Kept>(ProjectEdits::of(*m_model).documents().saveDraft(u"q"_qs, u"B mine\n"_qs)));
    // The offline save went into the draft it was made on, so the latest version is still 2 and
    // not 3.
    QCOMPARE(m_model->latest(u"q"_qs)->v, 2);
    QVERIFY(ProjectEdits::of(*m_model).outbox().pendingDocument(u"q"_qs));
    // Meanwhile a teammate approves the draft this save was made on.
    m_server->restart();
    // Sets each version of q, but v1 is approved already, so only v2 changes. The kept save now
    // finds no draft to go into and has to become v3.
    m_server->exec(QStringLiteral("UPDATE file_versions SET status = 'approved' WHERE project_id = ? AND file_id = 'q'"),
                   {m_projectId});
    await(m_model->load());
    QTRY_VERIFY_WITH_TIMEOUT(ProjectEdits::of(*m_model).outbox().pending().isEmpty(), 5000);
    const QJsonArray versions = rows(QStringLiteral("file_versions"), QStringLiteral("file_id"), u"q"_qs);
    QCOMPARE(versions.size(), 3);
    QStringList contents;
    for (const QJsonValue &v : versions)
        contents.append(v.toObject().value("content").toString());
    // rows() asks for no order, so the texts are sorted here. "B\n" comes before "B mine\n"
    // because a newline sorts below a space.
    contents.sort();
    QCOMPARE(contents, (QStringList{u"A\n"_qs, u"B\n"_qs, u"B mine\n"_qs}));
    // An empty outbox does not yet mean that the model shows the sent version, so this is waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->latest(u"q"_qs)->content, u"B mine\n"_qs, 5000);
    QVERIFY(m_model->latest(u"q"_qs)->isDraft());
    QCOMPARE(m_model->versions().value(u"q"_qs).size(), 3);
}

// Both rows start from two drafts. A new draft of p is not counted while it is only kept, and
// makes three once sent. An edit of q goes into a draft that is counted already, so the number
// stays at two throughout.
void TestOutbox::draftsCountWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<qsizetype>("whileKept");
    QTest::addColumn<qsizetype>("sent");
    // The project holds the drafts of q and s.
    QTest::addRow("a new draft after an approved version") << u"p"_qs << qsizetype(2) << qsizetype(3);
    QTest::addRow("an edit of a draft the server holds") << u"q"_qs << qsizetype(2) << qsizetype(2);
}

void TestOutbox::draftsCountWhatTheServerHolds()
{
    QFETCH(QString, fileId);
    QFETCH(qsizetype, whileKept);
    QFETCH(qsizetype, sent);
    QCOMPARE(m_model->draftCount(false), 2);
    m_server->stop();
    QVERIFY(TestSupport::failure<Outbox::Kept>(ProjectEdits::of(*m_model).documents().saveDraft(fileId, u"Offline\n"_qs)));
    QCOMPARE(m_model->latest(fileId)->content, u"Offline\n"_qs);
    // The kept text is shown without being counted: for p, latest() already gives the offline text
    // while the count is still 2. The list of drafts has to agree with the count.
    QCOMPARE(m_model->draftCount(false), whileKept);
    QCOMPARE(m_model->drafts(false).size(), whileKept);

    m_server->restart();
    // Sent from the model that kept the write, with no reload, so the count below shows that this
    // same model takes the draft in once it is delivered.
    await(ProjectEdits::of(*m_model).outbox().flush());
    QVERIFY(ProjectEdits::of(*m_model).outbox().pending().isEmpty());
    QCOMPARE(m_model->draftCount(false), sent);
}

QTEST_MAIN(TestOutbox)
#include "tst_outbox.moc"
