#include "core/project/project_cache.h"
#include "core/project/project_model.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

Project project(const QString &id, const QList<Member> &members = {})
{
    Project result;
    result.id = id;
    result.members = members;
    return result;
}

FileRow file(const QString &id, const QString &name, std::optional<QString> kind = QStringLiteral("markdown"),
             std::optional<QString> docRole = std::nullopt)
{
    FileRow row;
    row.id = id;
    row.name = name;
    row.type = QStringLiteral("file");
    row.kind = std::move(kind);
    row.docRole = std::move(docRole);
    return row;
}

Version version(const QString &fileId, qint64 v, const QString &status, const QString &content = QStringLiteral("text"),
                const QString &date = QStringLiteral("2026-03-05"))
{
    Version row;
    row.fileId = fileId;
    row.v = v;
    row.status = status;
    row.content = content;
    row.date = date;
    return row;
}

ChatMessage message(const QString &id, bool streaming)
{
    ChatMessage row;
    row.id = id;
    row.ownerId = QStringLiteral("ann");
    row.role = QStringLiteral("assistant");
    row.streaming = streaming;
    row.at = QStringLiteral("2026-03-05T09:00:00.000Z");
    return row;
}

using Hosted::PostgresChange;

PostgresChange upsert(const QJsonObject &row)
{
    PostgresChange change;
    change.type = PostgresChange::Type::Update;
    change.record = row;
    return change;
}

PostgresChange removal(const QJsonObject &oldRow)
{
    PostgresChange change;
    change.type = PostgresChange::Type::Delete;
    change.oldRecord = oldRow;
    return change;
}

QJsonObject versionRow(const QString &fileId, const QJsonValue &v, const QString &status)
{
    return {{"file_id", fileId}, {"v", v}, {"status", status}, {"content", "c"}, {"date", "2026-03-05"}};
}

QJsonObject chatRow(const QString &id, const QString &owner, const QString &at, bool streaming, const QString &text = {})
{
    return {{"id", id}, {"owner_id", owner}, {"role", "assistant"}, {"text", text}, {"streaming", streaming}, {"at", at}};
}

QJsonObject activityRow(const QString &id, double at)
{
    return {{"collection", "activity"}, {"id", id}, {"data", QJsonObject{{"id", id}, {"who", "Ann"}, {"text", "did"}, {"at", at}}}};
}

QStringList ids(const QList<ChatMessage> &chat)
{
    QStringList result;
    for (const ChatMessage &m : chat)
        result.append(m.id);
    return result;
}

QList<qint64> numbers(const QList<Version> &list)
{
    QList<qint64> result;
    for (const Version &v : list)
        result.append(v.v);
    return result;
}

QStringList names(const QList<std::pair<FileRow, Version>> &drafts)
{
    QStringList result;
    for (const auto &[row, latest] : drafts)
        result.append(row.name);
    return result;
}

} // namespace

class TestProjectModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void settersNotifyOnlyOnChange();
    void startsFromTheOwnersSnapshot();
    void keepSwitchesOwnerAndDropsStreaming();
    void stopKeepsOnlyALoadedModel();
    void latest();
    void drafts_data();
    void drafts();
    void versionsMergeByFileAndNumber();
    void filesMergeById();
    void chatKeepsOwnMessagesAndReplacesInPlace();
    void framesKeepTheNewestSequence();
    void recordsActivityFactsAndUnread();
};

void TestProjectModel::init()
{
    ProjectCache::clear();
}

void TestProjectModel::settersNotifyOnlyOnChange()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QSignalSpy unread(&model, &ProjectModel::unreadChanged);
    QSignalSpy files(&model, &ProjectModel::filesChanged);
    QSignalSpy compose(&model, &ProjectModel::composeChanged);

    model.setUnread(0);
    model.setFiles({});
    model.setCompose(std::nullopt);
    QCOMPARE(unread.size(), 0);
    QCOMPARE(files.size(), 0);
    QCOMPARE(compose.size(), 0);

    model.setUnread(3);
    model.setUnread(3);
    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.first().first().toInt(), 3);

    // An edit in place notifies even when it leaves the map as it was.
    model.changeFiles([](ProjectModel::Files &) {});
    model.changeFiles([](ProjectModel::Files &rows) { rows.insert(QStringLiteral("a"), file(QStringLiteral("a"), QStringLiteral("a.md"))); });
    QCOMPARE(files.size(), 2);
    model.setFiles(model.files());
    QCOMPARE(files.size(), 2);
}

void TestProjectModel::startsFromTheOwnersSnapshot()
{
    ProjectCache::Snapshot snapshot;
    snapshot.files.insert(QStringLiteral("a"), file(QStringLiteral("a"), QStringLiteral("a.md")));
    snapshot.versions.insert(QStringLiteral("a"), {version(QStringLiteral("a"), 1, QStringLiteral("approved"))});
    snapshot.chat = {message(QStringLiteral("m-1"), false)};
    snapshot.facts.insert(QStringLiteral("sprint"), 2);
    snapshot.records[QStringLiteral("risk")].insert(QStringLiteral("r1"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Late")}});
    snapshot.unread = 4;
    ProjectCache::snapshots().insert(QStringLiteral("p1"), snapshot);

    // Before anyone kept a snapshot the owner is empty: nothing is restored.
    ProjectModel before(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!before.loaded());
    QVERIFY(before.files().isEmpty());

    ProjectCache::owner() = QStringLiteral("bob");
    ProjectModel other(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!other.loaded());
    QVERIFY(other.chat().isEmpty());

    ProjectCache::owner() = QStringLiteral("ann");
    ProjectModel mine(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(mine.loaded());
    QCOMPARE(mine.files(), snapshot.files);
    QCOMPARE(mine.versions(), snapshot.versions);
    QCOMPARE(mine.chat(), snapshot.chat);
    QCOMPARE(mine.facts(), snapshot.facts);
    QCOMPARE(mine.records(), snapshot.records);
    QCOMPARE(mine.unread(), 4);
    QVERIFY(mine.live().isEmpty());
    QCOMPARE(mine.error(), std::nullopt);

    ProjectModel unknown(project(QStringLiteral("p2")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!unknown.loaded());
}

void TestProjectModel::keepSwitchesOwnerAndDropsStreaming()
{
    ProjectCache::owner() = QStringLiteral("ann");
    ProjectCache::snapshots().insert(QStringLiteral("p1"), ProjectCache::Snapshot{});
    ProjectCache::snapshots().insert(QStringLiteral("p2"), ProjectCache::Snapshot{});

    ProjectModel model(project(QStringLiteral("p3")), QStringLiteral("bob"), QString(), QString());
    model.setChat({message(QStringLiteral("m-1"), false), message(QStringLiteral("m-2"), true), message(QStringLiteral("m-3"), false)});
    model.setUnread(2);
    ProjectCache::keep(model);

    QCOMPARE(ProjectCache::owner(), QStringLiteral("bob"));
    QCOMPARE(ProjectCache::snapshots().keys(), QStringList{QStringLiteral("p3")});
    const ProjectCache::Snapshot kept = ProjectCache::snapshots().value(QStringLiteral("p3"));
    QCOMPARE(kept.chat, (QList<ChatMessage>{message(QStringLiteral("m-1"), false), message(QStringLiteral("m-3"), false)}));
    QCOMPARE(kept.unread, 2);
}

void TestProjectModel::stopKeepsOnlyALoadedModel()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.setUnread(1);
    model.stop();
    QVERIFY(ProjectCache::snapshots().isEmpty());

    model.setLoaded(true);
    model.stop();
    model.stop();
    QCOMPARE(ProjectCache::owner(), QStringLiteral("ann"));
    QCOMPARE(ProjectCache::snapshots().value(QStringLiteral("p1")).unread, 1);
}

void TestProjectModel::latest()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.setVersions({{QStringLiteral("a"), {version(QStringLiteral("a"), 1, QStringLiteral("approved")), version(QStringLiteral("a"), 2, QStringLiteral("draft"))}},
                       {QStringLiteral("b"), {}}});
    QCOMPARE(model.latest(QStringLiteral("a"))->v, 2);
    QCOMPARE(model.latest(QStringLiteral("b")), std::nullopt);
    QCOMPARE(model.latest(QStringLiteral("c")), std::nullopt);
}

void TestProjectModel::drafts_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("forMe");
    QTest::addColumn<QStringList>("expected");

    const QStringList all{QStringLiteral("roadmap.md"), QStringLiteral("plan.md"), QStringLiteral("brief.md"), QStringLiteral("notes.md")};
    QTest::newRow("all open drafts, latest day first, then names descending") << QList<Role>{} << false << all;
    QTest::newRow("product owner may approve every one") << QList<Role>{Role::po} << true << all;
    QTest::newRow("developer sees no brief") << QList<Role>{Role::developer} << true
                                             << QStringList{QStringLiteral("roadmap.md"), QStringLiteral("plan.md"), QStringLiteral("notes.md")};
    QTest::newRow("stakeholder sees none") << QList<Role>{Role::stakeholder} << true << QStringList{};
    QTest::newRow("not a member sees none") << QList<Role>{} << true << QStringList{};
}

void TestProjectModel::drafts()
{
    QFETCH(QList<Role>, roles);
    QFETCH(bool, forMe);
    QFETCH(QStringList, expected);

    QList<Member> members;
    if (!roles.isEmpty())
        members.append(Member{QStringLiteral("ann"), roles, false});
    ProjectModel model(project(QStringLiteral("p1"), members), QStringLiteral("ann"), QString(), QString());
    const QString day = QStringLiteral("2026-03-05");
    const QString later = QStringLiteral("2026-03-06");
    model.setFiles({
        {QStringLiteral("plan"), file(QStringLiteral("plan"), QStringLiteral("plan.md"))},
        {QStringLiteral("roadmap"), file(QStringLiteral("roadmap"), QStringLiteral("roadmap.md"))},
        {QStringLiteral("brief"), file(QStringLiteral("brief"), QStringLiteral("brief.md"), QStringLiteral("markdown"), QStringLiteral("brief"))},
        {QStringLiteral("notes"), file(QStringLiteral("notes"), QStringLiteral("notes.md"))},
        {QStringLiteral("old"), file(QStringLiteral("old"), QStringLiteral("old.md"))},
        {QStringLiteral("blank"), file(QStringLiteral("blank"), QStringLiteral("blank.md"))},
        {QStringLiteral("board"), file(QStringLiteral("board"), QStringLiteral("sprint.board"), QStringLiteral("board"))},
        {QStringLiteral("nokind"), file(QStringLiteral("nokind"), QStringLiteral("x.md"), std::nullopt)},
    });
    model.setVersions({
        {QStringLiteral("plan"), {version(QStringLiteral("plan"), 1, QStringLiteral("draft"), QStringLiteral("# Plan"), day)}},
        {QStringLiteral("roadmap"), {version(QStringLiteral("roadmap"), 1, QStringLiteral("draft"), QStringLiteral("# Road"), day)}},
        {QStringLiteral("brief"), {version(QStringLiteral("brief"), 1, QStringLiteral("draft"), QStringLiteral("# Brief"), day)}},
        {QStringLiteral("notes"), {version(QStringLiteral("notes"), 1, QStringLiteral("draft"), QStringLiteral("n"), QStringLiteral("2026-01-01"))}},
        {QStringLiteral("old"), {version(QStringLiteral("old"), 1, QStringLiteral("draft"), QStringLiteral("x"), later),
                                 version(QStringLiteral("old"), 2, QStringLiteral("approved"), QStringLiteral("x"), later)}},
        {QStringLiteral("blank"), {version(QStringLiteral("blank"), 1, QStringLiteral("draft"), QStringLiteral(" \n\t "), later)}},
        {QStringLiteral("board"), {version(QStringLiteral("board"), 1, QStringLiteral("draft"), QStringLiteral("x"), later)}},
        {QStringLiteral("nokind"), {version(QStringLiteral("nokind"), 1, QStringLiteral("draft"), QStringLiteral("x"), later)}},
    });
    QCOMPARE(names(model.drafts(forMe)), expected);
    QCOMPARE(model.draftCount(forMe), expected.size());
}

void TestProjectModel::versionsMergeByFileAndNumber()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onVersion(upsert(versionRow("a", 2, "draft")));
    model.onVersion(upsert(versionRow("a", 1, "approved")));
    model.onVersion(upsert(versionRow("a", 2, "approved")));
    QCOMPARE(numbers(model.versions().value("a")), (QList<qint64>{1, 2}));
    QCOMPARE(model.latest("a")->status, QStringLiteral("approved"));

    model.onVersion(upsert(versionRow("a", "3", "draft")));       // v must be an integer
    model.onVersion(removal({{"file_id", "a"}, {"v", "2"}}));      // likewise on delete
    model.onVersion(removal({{"file_id", "b"}, {"v", 1}}));        // no list: nothing happens
    QCOMPARE(numbers(model.versions().value("a")), (QList<qint64>{1, 2}));
    QVERIFY(!model.versions().contains("b"));

    model.onVersion(removal({{"file_id", "a"}, {"v", 1}}));
    model.onVersion(removal({{"file_id", "a"}, {"v", 2}}));
    QVERIFY(model.versions().contains("a"));
    QVERIFY(model.versions().value("a").isEmpty());
}

void TestProjectModel::filesMergeById()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onFile(upsert({{"id", "a"}, {"name", "a.md"}, {"type", "file"}}));
    model.onVersion(upsert(versionRow("a", 1, "draft")));
    model.onFile(upsert({{"id", "a"}, {"name", "b.md"}, {"type", "file"}}));
    model.onFile(upsert({{"id", "c"}, {"type", "file"}})); // no name: dropped
    QCOMPARE(model.files().keys(), QStringList{"a"});
    QCOMPARE(model.files().value("a").name, QStringLiteral("b.md"));
    QCOMPARE(model.versions().value("a").size(), 1);

    model.onFile(removal({{"id", "a"}}));
    QVERIFY(model.files().isEmpty());
    QVERIFY(!model.versions().contains("a"));
}

void TestProjectModel::chatKeepsOwnMessagesAndReplacesInPlace()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onChat(upsert(chatRow("m-q", "ann", "2026-03-05T09:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T09:00:00.001Z", true)));
    model.onChat(upsert(chatRow("m-bob", "bob", "2026-03-05T08:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-late", "ann", "2026-03-05T10:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-bad", "ann", "not a time", false)));
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-q", "m-r", "m-late"}));

    model.onFrame({{"payload", QJsonObject{{"id", "m-r"}, {"seq", 1}, {"text", "Work"}}}});
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T11:00:00.000Z", true, "still")));
    QVERIFY(model.live().contains("m-r"));

    // The final row takes the placeholder's place, whatever its time, and ends the frames.
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T11:00:00.000Z", false, "Done")));
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-q", "m-r", "m-late"}));
    QCOMPARE(model.chat().at(2).text, QStringLiteral("Done"));
    QVERIFY(model.live().isEmpty());

    model.onFrame({{"payload", QJsonObject{{"id", "m-q"}, {"seq", 1}, {"text", "x"}}}});
    model.onChat(removal({{"id", "m-q"}}));
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-r", "m-late"}));
    QVERIFY(model.live().contains("m-q"));
}

void TestProjectModel::framesKeepTheNewestSequence()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QSignalSpy live(&model, &ProjectModel::liveChanged);
    for (const int seq : {1, 3, 2, 3, 4})
        model.onFrame({{"payload", QJsonObject{{"id", "m-r"}, {"seq", seq}, {"text", QString::number(seq)}}}});
    QCOMPARE(model.live().value("m-r").seq, 4);
    QCOMPARE(live.size(), 3);

    model.onFrame({{"id", "m-s"}, {"seq", 1}, {"text", "bare"}}); // no payload: the message itself
    model.onFrame({{"payload", "text"}, {"seq", 1}});              // neither decodes
    model.onFrame({{"payload", QJsonObject{{"id", "m-t"}, {"seq", "1"}, {"text", "x"}}}});
    QCOMPARE(model.live().keys().size(), 2);
    QCOMPARE(model.live().value("m-s").text, QStringLiteral("bare"));
}

void TestProjectModel::recordsActivityFactsAndUnread()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onRecord(upsert(activityRow("a-1", 2000)));
    model.onRecord(upsert(activityRow("a-old", 1000)));
    model.onRecord(upsert(activityRow("a-1", 3000)));
    QCOMPARE(model.activity().size(), 2);
    QCOMPARE(model.activity().first().id, QStringLiteral("a-old"));
    QCOMPARE(model.activity().last().at, 2000.0);

    model.onRecord(upsert({{"collection", "risk"}, {"id", "r1"}, {"data", QJsonValue::Null}}));
    model.onRecord(upsert({{"collection", "risk"}, {"id", "r2"}})); // no data: dropped
    QCOMPARE(model.records().value("risk").keys(), QStringList{"r1"});
    model.onRecord(removal({{"collection", "risk"}, {"id", "r1"}}));
    model.onRecord(removal({{"collection", "comment"}, {"id", "c1"}}));
    QVERIFY(model.records().contains("risk"));
    QVERIFY(!model.records().contains("comment"));
    model.onRecord(removal({{"collection", "activity"}, {"id", "a-1"}}));
    QCOMPARE(model.activity().size(), 1);

    model.setFacts({{"sprint", 1}});
    model.onFacts(upsert({{"id", "p1"}, {"facts", QJsonValue::Null}}));
    QCOMPARE(model.facts(), (QJsonObject{{"sprint", 1}}));
    model.onFacts(upsert({{"id", "p1"}, {"facts", QJsonObject{{"releases", QJsonArray()}}}}));
    QCOMPARE(model.facts(), (QJsonObject{{"releases", QJsonArray()}}));

    model.setUnread(5);
    model.onUnread(upsert({{"user_id", "bob"}, {"unread", 0}}));
    model.onUnread(upsert({{"user_id", "ann"}, {"unread", 1.5}}));
    QCOMPARE(model.unread(), 5);
    model.onUnread(upsert({{"user_id", "ann"}, {"unread", 0}}));
    QCOMPARE(model.unread(), 0);
    model.onUnread(removal({{"user_id", "ann"}, {"unread", 7}}));
    QCOMPARE(model.unread(), 0);
}

QTEST_GUILESS_MAIN(TestProjectModel)
#include "tst_project_model.moc"
