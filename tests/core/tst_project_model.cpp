/*
 * Checks the project model's state and the cache that carries it from one model to the next. The
 * cache is shared by the whole process and holds one owner with snapshots by project id, so it is
 * cleared before each test. A model reads its snapshot while it is constructed, which is why the
 * tests fill the cache first; stop() or keep() writes the state back. The remaining tests cover
 * change signals, the latest version of a file and the list of drafts that wait for approval.
 */
#include "core/project_cache.h"
#include "core/project_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The members decide what a user may approve; left out, the project has none, and even the model's
// own user is not a member.
Project project(const QString &id, const QList<Member> &members = {})
{
    Project result;
    result.id = id;
    result.members = members;
    return result;
}

// The kind defaults to markdown because drafts() passes over files of another kind or of none.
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

// Content and date have defaults that let a draft count as open: the text is not blank and the day
// is a real one.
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

// Everything but the id and the streaming flag is fixed, so a message built again with the same
// two arguments equals the first.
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

// Keeps the order of the drafts, since the tests compare that order too.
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
};

// QTest calls init() before every test function and every data row, so no owner or snapshot left
// by one of them reaches the next.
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

    // These are the values a new model already has, so none of the three setters may emit.
    model.setUnread(0);
    model.setFiles({});
    model.setCompose(std::nullopt);
    QCOMPARE(unread.size(), 0);
    QCOMPARE(files.size(), 0);
    QCOMPARE(compose.size(), 0);

    model.setUnread(3);
    model.setUnread(3);
    QCOMPARE(unread.size(), 1);
    // The signal carries the new count as its first argument.
    QCOMPARE(unread.first().first().toInt(), 3);

    // An edit in place notifies even when it leaves the map as it was.
    model.changeFiles([](ProjectModel::Files &) {});
    model.changeFiles([](ProjectModel::Files &rows) { rows.insert(QStringLiteral("a"), file(QStringLiteral("a"), QStringLiteral("a.md"))); });
    QCOMPARE(files.size(), 2);
    // Setting the map the model already holds is no change, so the count stays at the 2 signals
    // from the edits above.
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
    // The snapshot goes in without an owner, which init() left empty; the three models below
    // differ only in the owner they find.
    ProjectCache::snapshots().insert(QStringLiteral("p1"), snapshot);

    // Before anyone kept a snapshot the owner is empty: nothing is restored.
    ProjectModel before(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!before.loaded());
    QVERIFY(before.files().isEmpty());

    // The snapshot matches by project id but belongs to someone else, so ann must not see bob's
    // state.
    ProjectCache::owner() = QStringLiteral("bob");
    ProjectModel other(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!other.loaded());
    QVERIFY(other.chat().isEmpty());

    ProjectCache::owner() = QStringLiteral("ann");
    // A new model is needed for each case because the snapshot is taken over in the constructor;
    // changing the owner later does not reach the models built before.
    ProjectModel mine(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(mine.loaded());
    QCOMPARE(mine.files(), snapshot.files);
    QCOMPARE(mine.versions(), snapshot.versions);
    QCOMPARE(mine.chat(), snapshot.chat);
    QCOMPARE(mine.facts(), snapshot.facts);
    QCOMPARE(mine.records(), snapshot.records);
    QCOMPARE(mine.unread(), 4);
    // Live state and errors have no place in what was restored, so both start out empty.
    QVERIFY(mine.live().isEmpty());
    QCOMPARE(mine.error(), std::nullopt);

    // The owner is right this time, but no snapshot exists for p2.
    ProjectModel unknown(project(QStringLiteral("p2")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!unknown.loaded());
}

void TestProjectModel::keepSwitchesOwnerAndDropsStreaming()
{
    // Two snapshots of ann's are in the cache before bob's model is kept.
    ProjectCache::owner() = QStringLiteral("ann");
    ProjectCache::snapshots().insert(QStringLiteral("p1"), ProjectCache::Snapshot{});
    ProjectCache::snapshots().insert(QStringLiteral("p2"), ProjectCache::Snapshot{});

    ProjectModel model(project(QStringLiteral("p3")), QStringLiteral("bob"), QString(), QString());
    // The message still streaming sits between two finished ones, so the test also shows that the
    // others keep their order.
    model.setChat({message(QStringLiteral("m-1"), false), message(QStringLiteral("m-2"), true), message(QStringLiteral("m-3"), false)});
    model.setUnread(2);
    ProjectCache::keep(model);

    QCOMPARE(ProjectCache::owner(), QStringLiteral("bob"));
    // A change of owner drops all of ann's snapshots, not just one with the same project id.
    QCOMPARE(ProjectCache::snapshots().keys(), QStringList{QStringLiteral("p3")});
    const ProjectCache::Snapshot kept = ProjectCache::snapshots().value(QStringLiteral("p3"));
    QCOMPARE(kept.chat, (QList<ChatMessage>{message(QStringLiteral("m-1"), false), message(QStringLiteral("m-3"), false)}));
    QCOMPARE(kept.unread, 2);
}

void TestProjectModel::stopKeepsOnlyALoadedModel()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.setUnread(1);
    // The model has not been loaded yet, so its count of 1 must not be stored as if it were the
    // project's real state.
    model.stop();
    QVERIFY(ProjectCache::snapshots().isEmpty());

    model.setLoaded(true);
    model.stop();
    // A second stop() must leave the kept snapshot as it is.
    model.stop();
    QCOMPARE(ProjectCache::owner(), QStringLiteral("ann"));
    QCOMPARE(ProjectCache::snapshots().value(QStringLiteral("p1")).unread, 1);
}

void TestProjectModel::latest()
{
    ProjectModel model(project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // The last version in the list is the latest: v1, then v2 gives 2. File b is known but has an
    // empty list, and c has no entry; both give no version.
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

    // The first three share the day 2026-03-05 and so stand in descending order of name; notes.md
    // is from January and comes last.
    const QStringList all{QStringLiteral("roadmap.md"), QStringLiteral("plan.md"), QStringLiteral("brief.md"), QStringLiteral("notes.md")};
    // Without forMe the roles play no part, so even someone who is not a member gets the full
    // list.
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
    // With no roles ann is left out of the project, which is the case of someone who is not a
    // member.
    if (!roles.isEmpty())
        members.append(Member{QStringLiteral("ann"), roles, false});
    ProjectModel model(project(QStringLiteral("p1"), members), QStringLiteral("ann"), QString(), QString());
    const QString day = QStringLiteral("2026-03-05");
    const QString later = QStringLiteral("2026-03-06");
    // Only the first four files can appear. Each of the other four breaks one rule: the latest
    // version is approved, the text is blank, the kind is a board, or there is no kind.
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
    // The versions that must be left out carry the later day, so any that slipped through would
    // stand at the top of the list.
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
}

QTEST_GUILESS_MAIN(TestProjectModel)
#include "tst_project_model.moc"
