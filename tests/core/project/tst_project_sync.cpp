/*
 * Exercises the project model, its local snapshot cache and its edits against a server fixture,
 * with a fixed-answer site in place of the web API. initTestCase starts the server, seeds it and
 * signs in once; the tests that follow share that server and its rows, and init clears just the
 * local cache between them. Each test builds its own ProjectModel, loads it or listens, makes
 * edits through ProjectEdits, then checks both the model and the rows on the server. Rows written
 * by one test stay for the next, so the slots depend on their order. Edits are coroutines, which
 * await runs to their end.
 */
#include "core/backend/backend.h"
#include "core/backend/blob_cache.h"
#include "core/edits/chat_edits.h"
#include "core/edits/document_edits.h"
#include "core/edits/file_edits.h"
#include "core/edits/project_edits.h"
#include "core/edits/tree_edits.h"
#include "core/account/project_cache.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"

#include "../../support/coro_wait.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

// Shared by both accounts, and needed again when a test signs a second client in as the same user.
const QString password = QStringLiteral("a long enough password");

// The name is derived from the id, so "f0001" becomes "f0001.md". Tests that look for a name
// therefore need not set one.
QJsonObject fileRow(const QString &projectId, const QString &id)
{
    return {{"project_id", projectId}, {"id", id}, {"name", id + ".md"}, {"type", "file"}, {"kind", "markdown"}, {"feeds", QJsonArray()}};
}

// The content is the version number as text: v 2 holds "2", which lets a test tell whose content
// it received. Rows start as drafts; a test that needs an approved one overwrites the status
// before inserting.
QJsonObject versionRow(const QString &projectId, const QString &fileId, int v)
{
    return {{"project_id", projectId}, {"file_id", fileId}, {"v", v}, {"status", "draft"}, {"content", QString::number(v)}};
}

} // namespace

class TestProjectSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before everything and init before each test and each data row, and it
    // calls the tests in the order declared here. Moving a slot can break others:
    // loadsEveryTableInPages expects exactly two chat messages and three unread in the big
    // project, while later tests add messages there and reset the counter.
    void initTestCase();
    void init();
    void loadsEveryTableInPages();
    void failedLoadKeepsTheSnapshot();
    void turnRecordsMessagesAndJob();
    void turnFailure_data();
    void turnFailure();
    void markReadResetsTheServersCounter();
    void closedModelIsNeverTouched();
    void turnWithTheLocalAgent();
    void listensToAnotherClientsWrites();
    void uploadsIntoAFolderOneAfterAnother();
    void approvesOnlyTheDraftSeen();
    void refusedWriteShowsTheServersVersions_data();
    void refusedWriteShowsTheServersVersions();
    void downloadsIntoTheCacheOnce();
    void rejoinAfterAnOutageReloads();
    void openedWhileTheServerIsDown();

private:
    Project project(const QString &id) const;

    // Held by pointer because the server is started in initTestCase, where a failure can be
    // reported, and not when the test object is constructed.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    TestSupport::FixedSite m_site;
    // Ids handed back by the fixture. They are empty until initTestCase has run, so nothing may
    // build a project from them earlier.
    QString m_ann, m_bob, m_big, m_small, m_broken;
};

void TestProjectSync::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_bob = m_server->createUser(QStringLiteral("bob@example.com"), password);
    m_big = m_server->createProject(m_ann, QStringLiteral("Big"));
    m_small = m_server->createProject(m_ann, QStringLiteral("Small"));
    m_broken = m_server->createProject(m_ann, QStringLiteral("Broken"));
    // Points the shared backend at the fixture's server for data and at the fixed site for the web
    // API. This comes before the timings and the sign-in, which both act on the backend configured
    // here.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_site.url());
    Hosted::RealtimeTimings timings;
    // Every reconnect attempt waits 50 ms. The outage test counts more than twelve state changes
    // within five seconds, which needs short waits between attempts.
    timings.retry = {{std::chrono::milliseconds(50)}, std::chrono::milliseconds(50)};
    Backend::db().realtime().setTimings(timings);
    await(Backend::db().auth().signIn(QStringLiteral("ann@example.com"), password));

    QJsonArray files, versions;
    // Ids are padded to four digits, f0000 to f2499, so the last row can be asked for by name. A
    // load that stopped after its first page would come back with fewer than 2500.
    for (int i = 0; i < 2500; ++i)
        files.append(fileRow(m_big, QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'))));
    // Inserted out of order on purpose: the model has to sort them itself to give 1 as the first
    // version and 3 as the latest.
    for (const int v : {3, 1, 2})
        versions.append(versionRow(m_big, QStringLiteral("f0001"), v));
    m_server->insertRows(QStringLiteral("files"), files);
    m_server->insertRows(QStringLiteral("file_versions"), versions);
    // The later message goes in first, so a load that kept insertion order would fail. Bob's has
    // the earliest time of the three: if his message leaked into Ann's chat, it would be the first
    // one and the count would be 3 instead of 2.
    m_server->insertRows(QStringLiteral("chat_messages"), {
        QJsonObject{{"project_id", m_big}, {"id", "m-2"}, {"owner_id", m_ann}, {"role", "user"}, {"text", "second"}, {"at", "2026-03-05T09:00:02Z"}},
        QJsonObject{{"project_id", m_big}, {"id", "m-1"}, {"owner_id", m_ann}, {"role", "user"}, {"text", "first"}, {"at", "2026-03-05T09:00:01Z"}},
        QJsonObject{{"project_id", m_big}, {"id", "m-bob"}, {"owner_id", m_bob}, {"role", "user"}, {"text", "bob's"}, {"at", "2026-03-05T09:00:00Z"}},
    });
    // The older activity line is inserted first, while the model is expected to list the newest
    // first. The risk row sits in the same table under another collection, which checks that
    // activity lines are kept apart from the other records.
    m_server->insertRows(QStringLiteral("project_records"), {
        QJsonObject{{"project_id", m_big}, {"collection", "activity"}, {"id", "a-1"}, {"at", "2026-03-05T09:00:01Z"},
                    {"data", QJsonObject{{"id", "a-1"}, {"who", "Ann"}, {"text", "older"}, {"at", 1.0}}}},
        QJsonObject{{"project_id", m_big}, {"collection", "activity"}, {"id", "a-2"}, {"at", "2026-03-05T09:00:02Z"},
                    {"data", QJsonObject{{"id", "a-2"}, {"who", "Ann"}, {"text", "newer"}, {"at", 2.0}}}},
        QJsonObject{{"project_id", m_big}, {"collection", "risk"}, {"id", "r1"}, {"data", QJsonObject{{"title", "Late"}}}},
    });
    // Read by two tests: the first load expects the 3, and the mark-read test expects it again
    // before resetting it to 0.
    m_server->insertRows(QStringLiteral("chat_reads"), {QJsonObject{{"project_id", m_big}, {"user_id", m_ann}, {"unread", 3}}});
}

void TestProjectSync::init()
{
    // A model starts from a cached snapshot if there is one. Without this, a test that never
    // loads, such as the one expecting exactly two chat messages after a turn, would begin with
    // the chat of an earlier test.
    ProjectCache::clear();
}

// Builds the project in memory instead of fetching it. Ann is its one member, even when the model
// is built for Bob, so what a model then holds comes from its own load or the cache.
Project TestProjectSync::project(const QString &id) const
{
    Project result;
    result.id = id;
    result.members = {Member{m_ann, {Role::po}, true}};
    return result;
}

// Checks that one load fills every part of the model from the seeded rows, sorts and filters them,
// announces itself once and leaves a snapshot for the next model.
void TestProjectSync::loadsEveryTableInPages()
{
    ProjectModel model(Backend::db(), project(m_big), m_ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
    QSignalSpy changed(&model, &ProjectModel::changed);
    await(model.load());
    QCOMPARE(model.error(), std::nullopt);
    QVERIFY(model.loaded());
    QCOMPARE(model.files().size(), 2500);
    // The whole load is one change.
    QCOMPARE(changed.size(), 1);
    // The first emission's first argument: the description of what the load changed.
    const auto loaded = changed.first().first().value<ProjectChanges>();
    using Kind = ProjectChanges::Kind;
    // An exact comparison, so a missing kind fails and so does an extra one.
    QCOMPARE(loaded.kinds, Kind::Files | Kind::Versions | Kind::Chat | Kind::Activity | Kind::Records | Kind::Unread
                               | Kind::Loaded);
    QCOMPARE(loaded.files.size(), 2500);
    QVERIFY(loaded.versions.contains(QStringLiteral("f0001")));
    QVERIFY(model.files().contains(QStringLiteral("f2499")));
    QCOMPARE(model.versions().value(QStringLiteral("f0001")).size(), 3);
    QCOMPARE(model.latest(QStringLiteral("f0001"))->v, 3);
    QCOMPARE(model.versions().value(QStringLiteral("f0001")).first().v, 1);
    QCOMPARE(model.chat().size(), 2);
    QCOMPARE(model.chat().first().text, QStringLiteral("first"));
    QCOMPARE(model.activity().first().text, QStringLiteral("newer"));
    // Activity lines come from the same table but must not turn up here as a collection of their
    // own.
    QCOMPARE(model.records().keys(), QStringList{QStringLiteral("risk")});
    QCOMPARE(model.facts(), QJsonObject());
    QCOMPARE(model.unread(), 3);

    // The load kept a snapshot: a model built next starts from it.
    QCOMPARE(ProjectCache::owner(), m_ann);
    // This model never calls load, so whatever it holds can only have come from the snapshot.
    ProjectModel again(Backend::db(), project(m_big), m_ann, QString(), QString());
    QVERIFY(again.loaded());
    QCOMPARE(again.files(), model.files());
    // Same project, other user: the snapshot belongs to Ann, so Bob's model must start unloaded
    // and not show him her data.
    ProjectModel bobs(Backend::db(), project(m_big), m_bob, QString(), QString());
    QVERIFY(!bobs.loaded());
}

// Loads a project once to create a snapshot, spoils a row on the server, then checks that the next
// load reports an error and changes neither the model nor the snapshot. The bad row stays on the
// server, so this needs a project no other test loads.
void TestProjectSync::failedLoadKeepsTheSnapshot()
{
    m_server->insertRows(QStringLiteral("files"), {fileRow(m_broken, QStringLiteral("kept"))});
    ProjectModel first(Backend::db(), project(m_broken), m_ann, QString(), QString());
    await(first.load());
    QVERIFY(first.loaded());
    first.stop();

    // One activity line that does not decode fails the whole load.
    m_server->insertRows(QStringLiteral("project_records"), {
        QJsonObject{{"project_id", m_broken}, {"collection", "activity"}, {"id", "a-bad"}, {"data", QJsonObject{{"id", "a-bad"}}}}});

    ProjectModel model(Backend::db(), project(m_broken), m_ann, QString(), QString());
    QVERIFY(model.loaded());
    // Copied before the failing load, so that the comparisons below have the old state to hold
    // against the new one.
    const ProjectCache::Snapshot before = ProjectCache::snapshots().value(m_broken);
    QCOMPARE(before.files.keys(), QStringList{QStringLiteral("kept")});
    // A failed load still runs to its end without throwing; the failure is read from error(). The
    // model stays loaded, since the rows from the snapshot are still usable.
    await(model.load());
    QVERIFY(model.error());
    QVERIFY(!model.error()->isEmpty());
    QVERIFY(model.loaded());
    QCOMPARE(model.files(), before.files);
    QCOMPARE(ProjectCache::snapshots().value(m_broken), before);
}

void TestProjectSync::turnRecordsMessagesAndJob()
{
    // The site accepts the job but no agent runs behind it, so the reply stays a streaming
    // placeholder for the rest of the test.
    m_site.answer(202, R"({"jobId":"x"})");
    ProjectModel model(Backend::db(), project(m_big), m_ann, QString(), QString());
    // The first argument is what the agent receives and the third is what the chat shows. The turn
    // has already run up to its first wait when the call returns, which is why both messages can
    // be checked before it is awaited.
    auto turn = ProjectEdits::of(model).chat().ask(QStringLiteral("Summarise the brief in detail"), std::nullopt, QStringLiteral("Summarise"));
    // Shown before any request returns.
    QCOMPARE(model.chat().size(), 2);
    QCOMPARE(model.chat().at(0).text, QStringLiteral("Summarise"));
    QVERIFY(model.chat().at(1).streaming);
    await(std::move(turn));

    const ChatMessage user = model.chat().at(0);
    const ChatMessage reply = model.chat().at(1);
    QVERIFY(reply.streaming);
    // The reply is stamped one millisecond after the question. With equal times, sorting by time
    // could put the answer above the question after a reload, and the query below relies on the
    // same order.
    QCOMPARE(When::parse(reply.at).toMSecsSinceEpoch() - When::parse(user.at).toMSecsSinceEpoch(), 1);

    const QJsonArray rows = await(Backend::db().execute(Query(QStringLiteral("chat_messages"))
                                                            .select(QStringLiteral("id, text, streaming"))
                                                            .in(QStringLiteral("id"), {user.id, reply.id})
                                                            .order(QStringLiteral("at"))));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)[QStringLiteral("text")].toString(), QStringLiteral("Summarise"));
    QCOMPARE(rows.at(1)[QStringLiteral("streaming")].toBool(), true);

    // The turn doesn't return its job id, so it is taken from the body that the client posted to
    // the site.
    const QString jobId = m_site.lastBody("/api/agent").value(QStringLiteral("jobId")).toString();
    const QJsonArray jobs = await(Backend::db().execute(
        Query(QStringLiteral("agent_jobs")).select(QStringLiteral("kind, status, input")).eq(QStringLiteral("id"), jobId)));
    QCOMPARE(jobs.size(), 1);
    const QJsonObject job = jobs.first().toObject();
    QCOMPARE(job[QStringLiteral("status")].toString(), QStringLiteral("queued"));
    // Compared as a whole object: with no file in focus, the input must have no focusFileId key at
    // all, not an empty one.
    QCOMPARE(job[QStringLiteral("input")].toObject(),
             (QJsonObject{{"message", "Summarise the brief in detail"}, {"replyMessageId", reply.id}, {"userMessageId", user.id}}));
}

// Gives turnFailure the site's status and body, and the chat text they must lead to. An error
// string is shown as it is, and an empty body falls back to the status. In the last row the error
// stands beside a number, and there too the status is expected: "The server said 409." and not
// "Busy".
void TestProjectSync::turnFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("400 with an error") << 400 << QByteArray(R"({"error":"That job isn't yours."})")
                                       << QStringLiteral("I couldn't start on that: That job isn't yours.");
    QTest::newRow("502 without a body") << 502 << QByteArray() << QStringLiteral("I couldn't start on that: The server said 502.");
    QTest::newRow("error beside a number") << 409 << QByteArray(R"({"error":"Busy","code":1})")
                                           << QStringLiteral("I couldn't start on that: The server said 409.");
}

// Starts a turn that the site refuses and checks that the reply ends with a readable reason, that
// the job row keeps its input, and that the server is told to give the placeholder up.
void TestProjectSync::turnFailure()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    m_site.answer(status, body);
    ProjectModel model(Backend::db(), project(m_big), m_ann, QString(), QString());
    // Derived from the status, so the data rows, which share one server, each use an id of their
    // own, such as "m-own-400".
    const QString userId = QStringLiteral("m-own-%1").arg(status);
    await(ProjectEdits::of(model).chat().ask(QStringLiteral("Go"), QStringLiteral("f0001"), std::nullopt, QStringLiteral("chat"), userId));
    // Given the id of the user's message, the turn adds just its reply to the chat; without one,
    // it adds both messages.
    QCOMPARE(model.chat().size(), 1);
    QCOMPARE(model.chat().last().text, text);
    QVERIFY(!model.chat().last().streaming);
    const QString jobId = m_site.lastBody("/api/agent").value(QStringLiteral("jobId")).toString();
    // The job is found although the site refused it: its row is written to the server whatever the
    // site answers.
    const QJsonObject job = await(Backend::db().single(
        Query(QStringLiteral("agent_jobs")).select(QStringLiteral("input")).eq(QStringLiteral("id"), jobId)));
    QCOMPARE(job[QStringLiteral("input")][QStringLiteral("focusFileId")].toString(), QStringLiteral("f0001"));
    QCOMPARE(job[QStringLiteral("input")][QStringLiteral("userMessageId")].toString(), userId);
    // The server hears that the start failed, so the placeholder doesn't reload as still working.
    QTRY_COMPARE(m_site.lastBody("/api/agent/abandon"),
                 (QJsonObject{{"projectId", m_big}, {"replyMessageId", model.chat().last().id}, {"reason", text.mid(26)}}));
}

void TestProjectSync::markReadResetsTheServersCounter()
{
    ProjectModel model(Backend::db(), project(m_big), m_ann, QString(), QString());
    await(model.load());
    QCOMPARE(model.unread(), 3);
    await(ProjectEdits::of(model).chat().markRead());
    QCOMPARE(model.unread(), 0);
    // Read from the server and not from the model, since a counter reset only locally would come
    // back with the next load.
    const QJsonObject row = await(Backend::db().single(Query(QStringLiteral("chat_reads"))
                                                           .select(QStringLiteral("unread"))
                                                           .eq(QStringLiteral("project_id"), m_big)
                                                           .eq(QStringLiteral("user_id"), m_ann)));
    QCOMPARE(row[QStringLiteral("unread")].toInt(), 0);
}

// Destroys a model while a load and a turn are still waiting, then lets both run to their end.
void TestProjectSync::closedModelIsNeverTouched()
{
    // Each of these resumes after its model is gone; under the sanitizers a touch fails.
    m_site.answer(500, QByteArray());
    // On the heap so that the test can choose the moment it is destroyed, between starting the
    // coroutines and awaiting them.
    auto model = std::make_unique<ProjectModel>(Backend::db(), project(m_big), m_ann, QString(), QString());
    auto load = model->load();
    auto turn = ProjectEdits::of(*model).chat().ask(QStringLiteral("Anyone?"));
    model.reset();
    await(std::move(load));
    await(std::move(turn));
    // The load finished after its model was gone and must not have written a snapshot for it.
    QVERIFY(ProjectCache::snapshots().isEmpty());
}

// Follows a whole turn with a replying agent, from placeholder through live frames to the finished
// row, then a turn whose job is refused. After each one a fresh model, with the cache cleared,
// shows what the server kept.
void TestProjectSync::turnWithTheLocalAgent()
{
    // The web API of the local server, whose agent streams and writes its reply.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    // A failed check returns from the test at once. The guard still puts the fixed site back,
    // without which later tests would talk to the wrong web API.
    const auto restore = qScopeGuard([this] { Backend::configureForTesting(m_server->url(), m_server->key(), m_site.url()); });

    ProjectModel model(Backend::db(), project(m_small), m_ann, QString(), QString());
    model.listen();
    await(model.load());
    // Frames and row changes sent before a channel is subscribed would be missed, so the question
    // waits until the channels are ready.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(Backend::db().realtime().channels().cbegin(), Backend::db().realtime().channels().cend(),
                                         [](const Hosted::RealtimeChannel *channel) {
                                             return channel->status() == Hosted::RealtimeChannel::Status::Subscribed;
                                         }),
                             5000);
    QSignalSpy frames(&model, &ProjectModel::liveChanged);
    await(ProjectEdits::of(model).chat().ask(QStringLiteral("Shall we start?")));
    QCOMPARE(model.chat().size(), 2);
    const QString replyId = model.chat().last().id;

    QTRY_VERIFY_WITH_TIMEOUT(!model.chat().last().streaming, 5000);
    // The finished reply replaces the placeholder under the same id instead of joining it as a
    // further message.
    QCOMPARE(model.chat().last().id, replyId);
    QVERIFY(model.chat().last().text.contains(QStringLiteral("local stand-in agent")));
    QVERIFY(!frames.isEmpty());
    // Live text is needed only while a reply is being written. Once the finished row is here, the
    // live entry must be gone, or it would go on standing beside the stored text.
    QVERIFY(!model.live().contains(replyId));
    QTRY_COMPARE_WITH_TIMEOUT(model.unread(), 1, 5000);
    model.stop();

    // A reload shows the finished reply, not a placeholder still working.
    ProjectCache::clear();
    ProjectModel reloaded(Backend::db(), project(m_small), m_ann, QString(), QString());
    await(reloaded.load());
    QCOMPARE(reloaded.chat().last().id, replyId);
    QVERIFY(!reloaded.chat().last().streaming);

    // A turn whose job is refused leaves its placeholder on the server; the client ends it
    // there, so a reload never shows an empty reply still being written.
    await(ProjectEdits::of(reloaded).chat().ask(QStringLiteral("Go"), std::nullopt, std::nullopt, QStringLiteral("no such kind")));
    const ChatMessage failed = reloaded.chat().last();
    QVERIFY(!failed.streaming);
    QVERIFY(failed.text.startsWith(QStringLiteral("I couldn't start on that: ")));
    // The whole expression is evaluated again on each try, so every pass sends a new query until
    // the server's row has stopped streaming.
    QTRY_VERIFY_WITH_TIMEOUT(
        !await(Backend::db().single(Query(QStringLiteral("chat_messages"))
                                        .select(QStringLiteral("streaming"))
                                        .eq(QStringLiteral("project_id"), m_small)
                                        .eq(QStringLiteral("id"), failed.id)))[QStringLiteral("streaming")].toBool(),
        5000);
    ProjectCache::clear();
    ProjectModel again(Backend::db(), project(m_small), m_ann, QString(), QString());
    await(again.load());
    QCOMPARE(again.chat().last().id, failed.id);
    // The reason shown when the turn failed is also what the server stored, so the user reads the
    // same text after a reload.
    QCOMPARE(again.chat().last().text, failed.text);
}

// Checks live updates from start to stop: rows from another client, the echo of an own write,
// reply frames out of order, and silence after stop.
void TestProjectSync::listensToAnotherClientsWrites()
{
    ProjectModel model(Backend::db(), project(m_small), m_ann, QString(), QString());
    model.listen();
    // Listening twice must be harmless. The wait below demands exactly two channels, which a
    // second set of subscriptions would exceed.
    model.listen();
    await(model.load());

    // A second client of the same user writes; the first sees it without a reload.
    Hosted::Client other(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(other.auth().signIn(QStringLiteral("ann@example.com"), password));
    QTRY_VERIFY_WITH_TIMEOUT(Backend::db().realtime().channels().size() == 2
                                 && Backend::db().realtime().channels().first()->status() == Hosted::RealtimeChannel::Status::Subscribed
                                 && Backend::db().realtime().channels().last()->status() == Hosted::RealtimeChannel::Status::Subscribed,
                             5000);
    // Created after the load, so that the load's own announcement isn't counted.
    QSignalSpy files(&model, &ProjectModel::filesChanged);
    await(other.execute(Query(QStringLiteral("files")).insert(fileRow(m_small, QStringLiteral("live")))));
    QTRY_VERIFY_WITH_TIMEOUT(model.files().contains(QStringLiteral("live")), 5000);
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().first().value<RowChanges>(), RowChanges{.inserted = {QStringLiteral("live")}});

    // The echo of the user's own rename holds the row as it is here already: announced once.
    await(ProjectEdits::of(model).tree().rename(QStringLiteral("live"), QStringLiteral("renamed.md")));
    // The rename is announced as soon as the edit is done, which makes two. The count is checked
    // again once the echo must have arrived, and it must still be two.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.last().first().value<RowChanges>(), RowChanges{.updated = {QStringLiteral("live")}});
    // Events arrive in order: once the version below is here, the echo was merged.
    await(other.execute(Query(QStringLiteral("file_versions")).insert(QJsonObject{
        {"project_id", m_small}, {"file_id", "live"}, {"v", 1}, {"status", "draft"}, {"content", "x"}, {"author", "ann"}})));
    QTRY_COMPARE_WITH_TIMEOUT(model.versions().value(QStringLiteral("live")).size(), 1, 5000);
    QCOMPARE(model.files().value(QStringLiteral("live")).name, QStringLiteral("renamed.md"));
    QCOMPARE(files.size(), 2);

    // Reply frames arrive on the user's own channel; an older frame never replaces a newer one.
    for (const int seq : {1, 3, 2})
        m_server->broadcastReply(m_ann, {{"id", "m-reply"}, {"seq", seq}, {"text", QString::number(seq)}});
    QTRY_COMPARE_WITH_TIMEOUT(model.live().value(QStringLiteral("m-reply")).seq, 3, 5000);
    // Sequence 3 may be seen before the late frame has arrived. The pause gives that frame time to
    // do its damage before the text is checked.
    QTest::qWait(100);
    QCOMPARE(model.live().value(QStringLiteral("m-reply")).text, QStringLiteral("3"));

    model.stop();
    QTRY_VERIFY_WITH_TIMEOUT(Backend::db().realtime().channels().isEmpty(), 5000);
    await(other.execute(Query(QStringLiteral("files")).insert(fileRow(m_small, QStringLiteral("after")))));
    // An absence can't be waited for, so the test allows a fixed time in which an event would have
    // shown up.
    QTest::qWait(200);
    QVERIFY(!model.files().contains(QStringLiteral("after")));
}

// Uploads four paths in one call, one of them missing and two with the same file name, and checks
// that the good ones arrive, the clash is resolved and the failure is reported.
void TestProjectSync::uploadsIntoAFolderOneAfterAnother()
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before an upload reads
    // them. The folder must exist already, which is why "second" is made before its file is
    // written.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    QDir(dir.path()).mkdir(QStringLiteral("second"));
    const QString first = write(QStringLiteral("plan.md"), "# Plan\n");
    const QString twin = write(QStringLiteral("second/plan.md"), "# Other plan\n");
    const QString picture = write(QStringLiteral("photo (1).png"), "\x89PNG");

    // Uploads are written under the user's profile name.
    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("ann"), QStringLiteral("ann"));
    await(model.load());
    const std::optional<QString> failures = await(
        ProjectEdits::of(model).files().upload({first, dir.filePath(QStringLiteral("missing.md")), twin, picture}, std::nullopt));
    QVERIFY(failures);
    QVERIFY(failures->startsWith(QStringLiteral("missing.md: ")));
    // One failure per line: no line break means that just the missing file failed.
    QVERIFY(!failures->contains(QLatin1Char('\n')));

    QStringList names;
    for (const FileRow &row : model.files())
        names.append(row.name);
    QVERIFY(names.contains(QStringLiteral("plan.md")));
    // The second plan.md gets a number because the first is already in the project by then.
    // Uploading both at once could give them the same name.
    QVERIFY(names.contains(QStringLiteral("plan-2.md")));
    const auto blob = std::find_if(model.files().cbegin(), model.files().cend(),
                                   [](const FileRow &row) { return row.name == QLatin1String("photo (1).png"); });
    QVERIFY(blob != model.files().cend());
    QCOMPARE(blob->kind, QStringLiteral("blob"));
    QVERIFY(blob->bodyString(QStringLiteral("blobKey"))->startsWith(m_small + QStringLiteral("/blob-")));
    // The storage key replaces the brackets with underscores and keeps the space, turning "photo
    // (1).png" into "photo _1_.png". The name shown in the project stays as it was.
    QVERIFY(blob->bodyString(QStringLiteral("blobKey"))->endsWith(QStringLiteral("/photo _1_.png")));
    // The markdown upload reloaded the model, so its approved version is here.
    const auto plan = std::find_if(model.files().cbegin(), model.files().cend(),
                                   [](const FileRow &row) { return row.name == QLatin1String("plan.md"); });
    QCOMPARE(model.latest(plan->id)->note, QStringLiteral("Uploaded."));
    QCOMPARE(model.latest(plan->id)->status, QStringLiteral("approved"));
}

// Approves a stale version, the current draft, and the same draft again, and expects just the
// middle attempt to succeed and leave an activity line.
void TestProjectSync::approvesOnlyTheDraftSeen()
{
    m_server->insertRows(QStringLiteral("files"), {fileRow(m_small, QStringLiteral("doc"))});
    m_server->insertRows(QStringLiteral("file_versions"), {versionRow(m_small, QStringLiteral("doc"), 1), versionRow(m_small, QStringLiteral("doc"), 2)});
    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("ann"), QString());
    await(model.load());

    // Version 1 is no longer the draft on screen: nothing is approved, and the user hears it.
    QVERIFY(TestSupport::failure<Writes::Failure>(ProjectEdits::of(model).documents().approve(QStringLiteral("doc"), 1)));
    await(ProjectEdits::of(model).documents().approve(QStringLiteral("doc"), 2));
    const QJsonObject approved = await(Backend::db().single(Query(QStringLiteral("file_versions"))
                                                               .select(QStringLiteral("status"))
                                                               .eq(QStringLiteral("project_id"), m_small)
                                                               .eq(QStringLiteral("file_id"), QStringLiteral("doc"))
                                                               .eq(QStringLiteral("v"), QStringLiteral("2"))));
    QCOMPARE(approved[QStringLiteral("status")].toString(), QStringLiteral("approved"));

    // The server approves nothing the second time: that is a failure, not a success.
    const auto again = TestSupport::failure<Writes::Failure>(
        Writes::approve(m_small, QStringLiteral("doc"), QStringLiteral("doc.md"), 2, QStringLiteral("ann")));
    QVERIFY(again);
    const QJsonArray lines = await(Backend::db().execute(Query(QStringLiteral("project_records"))
                                                             .select(QStringLiteral("data"))
                                                             .eq(QStringLiteral("project_id"), m_small)
                                                             .eq(QStringLiteral("collection"), QStringLiteral("activity"))));
    int approvals = 0;
    for (const QJsonValue &line : lines)
        approvals += line[QStringLiteral("data")][QStringLiteral("text")].toString() == QLatin1String("approved doc.md v2");
    QCOMPARE(approvals, 1);
}

// Both actions work from the versions on screen, so both must be refused when those are out of
// date.
void TestProjectSync::refusedWriteShowsTheServersVersions_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("approve of a draft approved meanwhile") << QStringLiteral("approve");
    QTest::newRow("restore over a draft approved meanwhile") << QStringLiteral("restore");
}

// Lets a model fall behind the server, tries an action based on the old state, and checks that the
// refusal also brings the model up to date.
void TestProjectSync::refusedWriteShowsTheServersVersions()
{
    QFETCH(QString, action);
    // Each data row uses its own file, such as "seen-approve"; the first row leaves its version
    // approved, which would spoil the start of the second.
    const QString fileId = QStringLiteral("seen-") + action;
    // An approved version 1 gives the restore something to go back to, with version 2 as the draft
    // over it.
    QJsonObject approved = versionRow(m_small, fileId, 1);
    approved.insert(QStringLiteral("status"), QStringLiteral("approved"));
    m_server->insertRows(QStringLiteral("files"), {fileRow(m_small, fileId)});
    m_server->insertRows(QStringLiteral("file_versions"), {approved, versionRow(m_small, fileId, 2)});
    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("ann"), QStringLiteral("Ann Smith"));
    await(model.load());
    QCOMPARE(model.latest(fileId)->status, QStringLiteral("draft"));

    // Another client approves v2; this model, not listening, still shows it as the draft.
    await(Backend::db().execute(Query(QStringLiteral("file_versions"))
                                    .update({{"status", "approved"}})
                                    .eq(QStringLiteral("project_id"), m_small)
                                    .eq(QStringLiteral("file_id"), fileId)
                                    .eq(QStringLiteral("v"), QStringLiteral("2"))));
    const auto refused = TestSupport::failure<Writes::Failure>(
        action == QLatin1String("approve") ? ProjectEdits::of(model).documents().approve(fileId, 2) : ProjectEdits::of(model).documents().restore(fileId, 1));
    QVERIFY(refused);

    // The refusal brought the server's versions: nothing offers v2 as a draft any more.
    const QList<Version> versions = model.versions().value(fileId);
    // Still two: the refused restore added no third version on top.
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions.last().status, QStringLiteral("approved"));
    QCOMPARE(versions.last().content, QStringLiteral("2"));
    const QList<std::pair<FileRow, Version>> drafts = model.drafts(false);
    // Looks for this file alone, since other files in the same project can still have drafts from
    // earlier tests.
    QVERIFY(std::none_of(drafts.cbegin(), drafts.cend(), [&](const auto &draft) { return draft.first.id == fileId; }));
}

// Uploads a file, downloads it into the blob cache, compares the bytes, then checks the requests
// that must be refused.
void TestProjectSync::downloadsIntoTheCacheOnce()
{
    // Moves Qt's standard paths to their test locations, away from the user's own files. It
    // matters here because the test ends by deleting the cache folder with everything in it.
    // Nothing switches it back, so it also holds for the tests after this one.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("scan.pdf")));
    source.open(QIODevice::WriteOnly);
    source.write("%PDF-1.4 bytes");
    // Closing writes out the buffered bytes; until then the upload could read an incomplete file.
    source.close();

    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
    await(model.load());
    QCOMPARE(await(ProjectEdits::of(model).files().upload({source.fileName()}, std::nullopt)), std::nullopt);
    const auto blob = std::find_if(model.files().cbegin(), model.files().cend(),
                                   [](const FileRow &row) { return row.name == QLatin1String("scan.pdf"); });
    QVERIFY(blob != model.files().cend());
    // Copied because the iterator can't be relied on once the model's files change, as they do
    // further down.
    const QString id = blob->id;

    const QString path = await(ProjectEdits::of(model).files().download(id));
    QVERIFY(path.startsWith(BlobCache::root()));
    QFile cached(path);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), QByteArray("%PDF-1.4 bytes"));
    // Asking again for the same file gives the same path, not a second copy beside the first.
    QCOMPARE(await(ProjectEdits::of(model).files().download(id)), path);

    // A node whose name would climb out of the cache is refused, not written.
    model.changeFiles({id}, [&](ProjectModel::Files &files) { files[id].name = QStringLiteral(".."); });
    QVERIFY(TestSupport::failure<Writes::Failure>(ProjectEdits::of(model).files().download(id)));
    // A folder has no stored copy.
    QVERIFY(TestSupport::failure<Writes::Failure>(ProjectEdits::of(model).files().download(QStringLiteral("nothing-here"))));
    QDir(BlobCache::root()).removeRecursively();
}

// Takes the server down under a listening model and brings it back, and expects the model to
// rejoin and catch up without being asked.
void TestProjectSync::rejoinAfterAnOutageReloads()
{
    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
    // Created before listening starts, so that the first join is counted as well.
    QSignalSpy joins(&model, &ProjectModel::joinedChanged);
    model.listen();
    await(model.load());
    QTRY_VERIFY_WITH_TIMEOUT(model.joined(), 5000);
    QCOMPARE(joins.count(), 1);

    // The server goes away while the socket tries again and again.
    QSignalSpy states(&Backend::db().realtime(), &Hosted::RealtimeClient::stateChanged);
    m_server->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!model.joined(), 5000);
    // Waits for many state changes, so that the return is tested after a series of failed attempts
    // and not just after the first.
    QTRY_VERIFY_WITH_TIMEOUT(states.count() > 12, 5000);

    // It comes back with a change made meanwhile, which no event will ever bring: the
    // rejoin, with nobody asking, reloads the project.
    m_server->restart();
    m_server->insertRows(QStringLiteral("files"), {fileRow(m_small, QStringLiteral("meanwhile"))});
    QTRY_VERIFY_WITH_TIMEOUT(model.joined(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(model.files().contains(QStringLiteral("meanwhile")), 5000);
    // Joined, lost, joined again: one signal for each change. The failed attempts in between must
    // not add any.
    QCOMPARE(joins.count(), 3);
    model.stop();
    // Checked without a wait: stopping must clear the joined state at once.
    QVERIFY(!model.joined());
}

// Opens a project with no server and no snapshot, then checks that the model recovers by itself
// once the server is back.
void TestProjectSync::openedWhileTheServerIsDown()
{
    m_server->stop();
    ProjectModel model(Backend::db(), project(m_small), m_ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
    model.listen();
    await(model.load());
    QVERIFY(model.error());
    // The cache was cleared before this test, so there is nothing to fall back on. With a
    // snapshot, the model would count as loaded in spite of the error.
    QVERIFY(!model.loaded());

    // The first join after the failed load loads what it could not.
    m_server->restart();
    QTRY_VERIFY_WITH_TIMEOUT(model.joined(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(model.loaded(), 5000);
    // A load that succeeds must also clear the error of the one before, or the user would still
    // see it beside fresh data.
    QCOMPARE(model.error(), std::nullopt);
    model.stop();
}

// Supplies a main with a core application, giving network and timers an event loop without needing
// a display. The moc output is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectSync)
#include "tst_project_sync.moc"
