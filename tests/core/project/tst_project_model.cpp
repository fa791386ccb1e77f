/*
 * Feeds hand-made rows, realtime changes and text frames to a ProjectModel and checks what it then
 * holds and which signals it sends. The helpers at the top build the rows and wrap them as
 * changes; the tests pass these to the model's on... methods, or edit it through its set... and
 * change... methods, and compare the result with plain lists. Signals are recorded by spies or by
 * lambdas connected to the model. ProjectCache is state shared by the whole process, so it is
 * emptied before each test, and the tests about snapshots set its owner and contents themselves.
 * Data-driven tests take their cases from the slot of the same name ending in _data.
 */
#include "core/account/project_cache.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "../../support/test_session.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// With the default empty member list the user of the model has no role in the project, which
// drafts() relies on for its "not a member" case.
Project project(const QString &id, const QList<Member> &members = {})
{
    Project result;
    result.id = id;
    result.members = members;
    return result;
}

// The default kind is markdown because drafts are only expected from files of that kind. Passing
// std::nullopt makes a row with no kind at all, which is a case of its own and not the same as
// leaving the argument out.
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

// The default content is not blank and the date is fixed, so a version counts as an open draft
// unless a test says otherwise, and two calls with the same arguments compare equal.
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

// Owner, role and time are fixed, so two messages with the same id and streaming flag are equal.
// Tests compare whole rows on that basis.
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

// The type is Update even when the model does not hold the row yet. Tests use this for first
// arrivals too, so they also require that an update for an unknown id inserts it.
PostgresChange upsert(const QJsonObject &row)
{
    PostgresChange change;
    change.type = PostgresChange::Type::Update;
    change.record = row;
    return change;
}

// Only oldRecord is filled, as a delete has no new row. A handler must therefore take the key of
// the row to drop from oldRecord; record stays empty.
PostgresChange removal(const QJsonObject &oldRow)
{
    PostgresChange change;
    change.type = PostgresChange::Type::Delete;
    change.oldRecord = oldRow;
    return change;
}

// The number is a QJsonValue and not an integer so that a test can also send a wrong type, such as
// the string "3".
QJsonObject versionRow(const QString &fileId, const QJsonValue &v, const QString &status)
{
    return {{"file_id", fileId}, {"v", v}, {"status", status}, {"content", "c"}, {"date", "2026-03-05"}};
}

QJsonObject chatRow(const QString &id, const QString &owner, const QString &at, bool streaming, const QString &text = {})
{
    return {{"id", id}, {"owner_id", owner}, {"role", "assistant"}, {"text", text}, {"streaming", streaming}, {"at", at}};
}

// The id stands twice, once in the record's own columns and once inside data, where the line
// itself is held.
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

// Keeps the order of the list, so a comparison checks the sorting of the versions as well as which
// ones are there.
QList<qint64> numbers(const QList<Version> &list)
{
    QList<qint64> result;
    for (const Version &v : list)
        result.append(v.v);
    return result;
}

//! The announcements of \a spy, each with its ids in order.
QList<RowChanges> announced(const QSignalSpy &spy, int argument = 0)
{
    QList<RowChanges> result;
    for (const QList<QVariant> &arguments : spy) {
        // The argument index says where the signal carries its RowChanges: 0 for files, versions
        // and chat, 1 for recordsChanged, whose first argument is the collection.
        RowChanges changes = arguments.at(argument).value<RowChanges>();
        // Sorting makes the comparison independent of the order in which the model lists ids,
        // which the tests leave open. The loop variable hides the ids() function here.
        for (QStringList *ids : {&changes.inserted, &changes.updated, &changes.removed})
            ids->sort();
        result.append(changes);
    }
    return result;
}

// Sends a change to the handler of its table. Any name other than the three tested goes to
// onRecord, so "project_records" needs no branch of its own, but a misspelt table name would also
// end up there.
void merge(ProjectModel &model, const QString &table, const PostgresChange &change)
{
    if (table == QLatin1String("files"))
        model.onFile(change);
    else if (table == QLatin1String("file_versions"))
        model.onVersion(change);
    else if (table == QLatin1String("chat_messages"))
        model.onChat(change);
    else
        model.onRecord(change);
}

QStringList names(const QList<std::pair<FileRow, Version>> &drafts)
{
    QStringList result;
    for (const auto &[row, latest] : drafts)
        result.append(row.name);
    return result;
}

//! A merge into a model, made by a test row.
using MergeStep = std::function<void(ProjectModel &)>;

} // namespace

// Lets Qt's meta-type system carry the step, which QTest::addColumn and QFETCH need for a column
// of this type. The macro specializes a Qt template, so it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(MergeStep)

class TestProjectModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init by its name before each test function, and before each data row of one,
    // so rows do not see what an earlier row left in the cache.
    void init();
    void settersNotifyOnlyOnChange();
    void collectionsAnnounceTheRowsChanged();
    void mergesAnnounceTheRowsChanged_data();
    void mergesAnnounceTheRowsChanged();
    void eachMergeAnnouncesOneChange_data();
    void eachMergeAnnouncesOneChange();
    void changesMadeWhileAnnouncingFollowIt();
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
    void storiesFollowFilesAndVersions();
    void risksFollowTheirRecords();
};

// Without this a snapshot kept by one test could be restored by the next model built for the same
// project and user. startsFromTheOwnersSnapshot also needs the owner to be empty when it begins.
void TestProjectModel::init()
{
    ProjectCache::clear();
}

// A setter given the value already held must stay silent, so a receiver can take a signal as proof
// of a change.
void TestProjectModel::settersNotifyOnlyOnChange()
{
    // The third argument is the id of the user the model belongs to. It decides whose chat rows
    // and unread counts are accepted and under which owner a snapshot is kept.
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QSignalSpy unread(&model, &ProjectModel::unreadChanged);
    QSignalSpy files(&model, &ProjectModel::filesChanged);
    QSignalSpy compose(&model, &ProjectModel::composeChanged);

    // These three values are what a new model already holds: nothing unread, no files and no
    // compose state. None of the calls may announce anything.
    model.setUnread(0);
    model.setFiles({});
    model.setCompose(std::nullopt);
    QCOMPARE(unread.size(), 0);
    QCOMPARE(files.size(), 0);
    QCOMPARE(compose.size(), 0);

    model.setUnread(3);
    // The repeated 3 adds no second signal, so the count stays at one and that signal carries the
    // new value.
    model.setUnread(3);
    QCOMPARE(unread.size(), 1);
    QCOMPARE(unread.first().first().toInt(), 3);

}

// Covers both ways of editing each collection: a change... call names the ids it may touch, while
// a set... call replaces the whole and leaves the model to work out the difference.
void TestProjectModel::collectionsAnnounceTheRowsChanged()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QSignalSpy files(&model, &ProjectModel::filesChanged);
    QSignalSpy versions(&model, &ProjectModel::versionsChanged);
    QSignalSpy chat(&model, &ProjectModel::chatChanged);
    QSignalSpy records(&model, &ProjectModel::recordsChanged);

    // An edit announces the rows it changed; one that writes a row back as it was, nothing.
    const FileRow a = file("a", "a.md");
    // The six file edits give four announcements. The first inserts a, the second writes the same
    // row and is silent, the third renames it and counts as an update; setting the files to
    // themselves is silent again.
    model.changeFiles({"a"}, [&](ProjectModel::Files &rows) { rows.insert("a", a); });
    model.changeFiles({"a"}, [&](ProjectModel::Files &rows) { rows.insert("a", a); });
    model.changeFiles({"a"}, [&](ProjectModel::Files &rows) { rows["a"].name = "b.md"; });
    // A replacement announces the difference.
    model.setFiles(model.files());
    // The row a is already named b.md by now, so only c and d are announced, as inserted. The next
    // call then gives a its old name back, leaves out c and keeps d, which makes one update and
    // one removal.
    model.setFiles({{"a", file("a", "b.md")}, {"c", file("c", "c.md")}, {"d", file("d", "d.md")}});
    model.setFiles({{"a", file("a", "a.md")}, {"d", file("d", "d.md")}});
    QCOMPARE(announced(files), (QList<RowChanges>{{.inserted = {"a"}},
                                                  {.updated = {"a"}},
                                                  {.inserted = {"c", "d"}},
                                                  {.updated = {"a"}, .removed = {"c"}}}));

    // Versions by the file whose list changed.
    model.changeVersions({"a"}, [](ProjectModel::Versions &lists) { lists["a"].append(version("a", 1, "draft")); });
    // The status is "draft" already, so this edit changes nothing and must not be announced.
    model.changeVersions({"a"}, [](ProjectModel::Versions &lists) { lists["a"].last().status = "draft"; });
    // A file's list is the unit here, not the single version. The new status of version 1 is
    // therefore an update of a, and b counts as inserted although its list is empty.
    model.setVersions({{"a", {version("a", 1, "approved")}}, {"b", {}}});
    model.changeVersions({"a", "b"}, [](ProjectModel::Versions &lists) { lists.remove("a"); lists.remove("b"); });
    QCOMPARE(announced(versions), (QList<RowChanges>{{.inserted = {"a"}},
                                                     {.inserted = {"b"}, .updated = {"a"}},
                                                     {.removed = {"a", "b"}}}));

    // Chat by message; a replacement whose order may differ resets.
    model.changeChat({"m-1", "m-2"}, [](QList<ChatMessage> &messages) { messages.append(message("m-1", true)); });
    model.changeChat({"m-1"}, [](QList<ChatMessage> &messages) { messages.first().streaming = false; });
    model.setChat(model.chat());
    // Swapping and extending the messages is not described row by row. A reset carries no ids, so
    // receivers have to read the whole chat again.
    model.setChat({message("m-2", false), message("m-1", false)});
    QCOMPARE(announced(chat), (QList<RowChanges>{{.inserted = {"m-1"}}, {.updated = {"m-1"}}, {.reset = true}}));

    // Records per collection.
    model.changeRecords("risk", {"r1"}, [](QHash<QString, QJsonValue> &rows) { rows.insert("r1", 1); });
    // The risk r1 keeps its value of 1, so only the comment c1 is announced. Emptying the records
    // afterwards announces one removal for each of the two collections.
    model.setRecords({{"risk", {{"r1", 1}}}, {"comment", {{"c1", 1}}}});
    model.setRecords({});
    // One replacement can change several collections, and the order in which they are announced is
    // left open. Grouping by collection checks the order within each one only.
    QHash<QString, QList<RowChanges>> byCollection;
    for (qsizetype i = 0; i < records.size(); ++i)
        byCollection[records.at(i).first().toString()].append(announced(records, 1).at(i));
    QCOMPARE(byCollection, (QHash<QString, QList<RowChanges>>{{"risk", {{.inserted = {"r1"}}, {.removed = {"r1"}}}},
                                                              {"comment", {{.inserted = {"c1"}}, {.removed = {"c1"}}}}}));
}

// Each row names a table, a row merged beforehand, the change itself and the one announcement it
// must cause. An empty RowChanges stands for no signal at all, which is what the echo of a row
// already held has to give.
void TestProjectModel::mergesAnnounceTheRowsChanged_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonObject>("held"); //!< merged before, unless empty
    QTest::addColumn<bool>("removal");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<RowChanges>("expected"); //!< empty: nothing

    const QJsonObject fileA{{"id", "a"}, {"name", "a.md"}, {"type", "file"}};
    const QJsonObject renamed{{"id", "a"}, {"name", "b.md"}, {"type", "file"}};
    QTest::newRow("new file") << "files" << QJsonObject() << false << fileA << RowChanges{.inserted = {"a"}};
    QTest::newRow("the echo of a file held") << "files" << fileA << false << fileA << RowChanges();
    QTest::newRow("renamed file") << "files" << fileA << false << renamed << RowChanges{.updated = {"a"}};
    // A delete needs no more than the key, here the id alone.
    QTest::newRow("deleted file") << "files" << fileA << true << QJsonObject{{"id", "a"}} << RowChanges{.removed = {"a"}};
    QTest::newRow("unknown file deleted") << "files" << QJsonObject() << true << QJsonObject{{"id", "a"}} << RowChanges();

    // No file a has been merged, so a version may arrive before its file. The announcement names
    // the file whose list appeared and not the version number.
    QTest::newRow("first version") << "file_versions" << QJsonObject() << false << versionRow("a", 1, "draft")
                                   << RowChanges{.inserted = {"a"}};
    QTest::newRow("the echo of a version held")
        << "file_versions" << versionRow("a", 1, "draft") << false << versionRow("a", 1, "draft") << RowChanges();
    QTest::newRow("approved version") << "file_versions" << versionRow("a", 1, "draft") << false
                                      << versionRow("a", 1, "approved") << RowChanges{.updated = {"a"}};
    // Deleting the only version is an update of a and not a removal, because the file keeps its
    // list, now empty.
    QTest::newRow("deleted version") << "file_versions" << versionRow("a", 1, "draft") << true
                                     << QJsonObject{{"file_id", "a"}, {"v", 1}} << RowChanges{.updated = {"a"}};

    const QJsonObject streaming = chatRow("m-1", "ann", "2026-03-05T09:00:00.000Z", true);
    QTest::newRow("new message") << "chat_messages" << QJsonObject() << false << streaming << RowChanges{.inserted = {"m-1"}};
    QTest::newRow("the echo of a message held") << "chat_messages" << streaming << false << streaming << RowChanges();
    // The same message id arrives with streaming off and its text filled in, so the reply replaces
    // its placeholder and counts as one update.
    QTest::newRow("finished reply") << "chat_messages" << streaming << false
                                    << chatRow("m-1", "ann", "2026-03-05T09:00:00.000Z", false, "Done")
                                    << RowChanges{.updated = {"m-1"}};
    QTest::newRow("deleted message") << "chat_messages" << streaming << true << QJsonObject{{"id", "m-1"}}
                                     << RowChanges{.removed = {"m-1"}};

    const QJsonObject risk{{"collection", "risk"}, {"id", "r1"}, {"data", QJsonObject{{"title", "Late"}}}};
    const QJsonObject changedRisk{{"collection", "risk"}, {"id", "r1"}, {"data", QJsonObject{{"title", "Later"}}}};
    QTest::newRow("new record") << "project_records" << QJsonObject() << false << risk << RowChanges{.inserted = {"r1"}};
    QTest::newRow("the echo of a record held") << "project_records" << risk << false << risk << RowChanges();
    QTest::newRow("changed record") << "project_records" << risk << false << changedRisk << RowChanges{.updated = {"r1"}};
    QTest::newRow("deleted record") << "project_records" << risk << true << risk << RowChanges{.removed = {"r1"}};
}

void TestProjectModel::mergesAnnounceTheRowsChanged()
{
    QFETCH(QString, table);
    QFETCH(QJsonObject, held);
    QFETCH(bool, removal);
    QFETCH(QJsonObject, row);
    QFETCH(RowChanges, expected);

    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // The held row is merged before the connections are made, so its own announcement is not
    // recorded.
    if (!held.isEmpty())
        merge(model, table, upsert(held));
    QList<RowChanges> seen;
    // All four signals feed one list. A merge that announces the right rows but also sends a
    // second signal of another kind therefore fails the comparison.
    const auto note = [&](const RowChanges &changes) { seen.append(changes); };
    connect(&model, &ProjectModel::filesChanged, this, note);
    connect(&model, &ProjectModel::versionsChanged, this, note);
    connect(&model, &ProjectModel::chatChanged, this, note);
    // The collection is dropped, since the expected value describes only the rows.
    connect(&model, &ProjectModel::recordsChanged, this, [&](const QString &, const RowChanges &changes) { note(changes); });

    // The global qualifier is needed because the fetched bool named removal hides the function of
    // that name.
    merge(model, table, removal ? ::removal(row) : upsert(row));
    QCOMPARE(seen, expected.isEmpty() ? QList<RowChanges>() : QList<RowChanges>{expected});
}

// The steps are functions and not rows, so a case can go through any handler or setter.
// ProjectChanges names the kinds touched and the ids concerned, without telling inserts, updates
// and removals apart.
void TestProjectModel::eachMergeAnnouncesOneChange_data()
{
    QTest::addColumn<MergeStep>("held"); //!< made before the spy listens
    QTest::addColumn<MergeStep>("merge");
    QTest::addColumn<ProjectChanges>("expected"); //!< empty: nothing

    using Kind = ProjectChanges::Kind;
    const MergeStep none = [](ProjectModel &) {};
    // Gives file a one version, so that a case can show what happens to the versions when the file
    // is touched or deleted.
    const MergeStep fileWithVersion = [](ProjectModel &model) {
        model.onFile(upsert({{"id", "a"}, {"name", "a.md"}, {"type", "file"}}));
        model.onVersion(upsert(versionRow("a", 1, "draft")));
    };
    QTest::newRow("realtime file")
        << none << MergeStep([](ProjectModel &model) { model.onFile(upsert({{"id", "a"}, {"name", "a.md"}, {"type", "file"}})); })
        << ProjectChanges{.kinds = Kind::Files, .files = {"a"}};
    QTest::newRow("the echo of a file held")
        << fileWithVersion
        << MergeStep([](ProjectModel &model) { model.onFile(upsert({{"id", "a"}, {"name", "a.md"}, {"type", "file"}})); })
        << ProjectChanges();
    // The versions go with their file, and a receiver must learn of both at once. Two separate
    // changes would let it see a state where one is gone and the other is not.
    QTest::newRow("deleted file takes its versions in the same change")
        << fileWithVersion << MergeStep([](ProjectModel &model) { model.onFile(removal({{"id", "a"}})); })
        << ProjectChanges{.kinds = Kind::Files | Kind::Versions, .files = {"a"}, .versions = {"a"}};
    QTest::newRow("realtime version")
        << fileWithVersion << MergeStep([](ProjectModel &model) { model.onVersion(upsert(versionRow("a", 2, "draft"))); })
        << ProjectChanges{.kinds = Kind::Versions, .versions = {"a"}};
    QTest::newRow("realtime record")
        << none
        << MergeStep([](ProjectModel &model) {
               model.onRecord(upsert({{"collection", "risk"}, {"id", "r1"}, {"data", QJsonObject{{"title", "Late"}}}}));
           })
        << ProjectChanges{.kinds = Kind::Records, .records = {{"risk", {"r1"}}}};
    // Activity arrives as a record but is announced as a kind of its own, with no ids. The chat,
    // facts and unread kinds carry none either.
    QTest::newRow("activity line")
        << none << MergeStep([](ProjectModel &model) { model.onRecord(upsert(activityRow("a-1", 1000))); })
        << ProjectChanges{.kinds = Kind::Activity};
    QTest::newRow("message")
        << none
        << MergeStep([](ProjectModel &model) {
               model.onChat(upsert(chatRow("m-1", "ann", "2026-03-05T09:00:00.000Z", false, "Done")));
           })
        << ProjectChanges{.kinds = Kind::Chat};
    // The model belongs to ann, so a row owned by bob is dropped without any announcement.
    QTest::newRow("another member's message") << none
        << MergeStep([](ProjectModel &model) { model.onChat(upsert(chatRow("m-1", "bob", "2026-03-05T09:00:00.000Z", false))); })
        << ProjectChanges();
    QTest::newRow("facts")
        << none << MergeStep([](ProjectModel &model) { model.onFacts(upsert({{"id", "p1"}, {"facts", QJsonObject{{"sprint", 2}}}})); })
        << ProjectChanges{.kinds = Kind::Facts};
    QTest::newRow("edit outside a merge")
        << none
        << MergeStep([](ProjectModel &model) {
               // Two rows edited in one call make one change that names both, even though no merge
               // is under way.
               model.changeRecords("comment", {"c1", "c2"}, [](QHash<QString, QJsonValue> &rows) {
                   rows.insert("c1", 1);
                   rows.insert("c2", 2);
               });
           })
        << ProjectChanges{.kinds = Kind::Records, .records = {{"comment", {"c1", "c2"}}}};
    QTest::newRow("replacement names the difference")
        << fileWithVersion
        << MergeStep([](ProjectModel &model) {
               // File a is passed back exactly as held, so the change names only b. The versions
               // of a are untouched and their kind is absent.
               model.setFiles({{"a", model.files().value("a")}, {"b", file("b", "b.md")}});
           })
        << ProjectChanges{.kinds = Kind::Files, .files = {"b"}};
}

void TestProjectModel::eachMergeAnnouncesOneChange()
{
    QFETCH(MergeStep, held);
    QFETCH(MergeStep, merge);
    QFETCH(ProjectChanges, expected);

    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // The preparing step runs before any receiver is connected, so what it announces does not
    // count.
    held(model);
    QList<ProjectChanges> seen;
    bool kindsFirst = true;
    connect(&model, &ProjectModel::changed, this, [&](const ProjectChanges &changes) { seen.append(changes); });
    // The signals of the single kinds have to come before changed(). If one arrives after
    // changed() has been seen, the flag turns false and stays so. Qt allows a slot with fewer
    // arguments than the signal, so one lambda serves all four.
    const auto kindSignal = [&] { kindsFirst = kindsFirst && seen.isEmpty(); };
    connect(&model, &ProjectModel::filesChanged, this, kindSignal);
    connect(&model, &ProjectModel::versionsChanged, this, kindSignal);
    connect(&model, &ProjectModel::recordsChanged, this, kindSignal);
    connect(&model, &ProjectModel::factsChanged, this, kindSignal);

    // This is the fetched step; it hides the merge() helper in this function.
    merge(model);
    QCOMPARE(seen, expected.isEmpty() ? QList<ProjectChanges>() : QList<ProjectChanges>{expected});
    QVERIFY(kindsFirst);
}

// Fixes what happens when a receiver edits the model again. An edit made during a kind's signal
// still joins the change under way, while one made during changed() has to wait for a change of
// its own.
void TestProjectModel::changesMadeWhileAnnouncingFollowIt()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // A receiver of a kind's signal that edits another kind joins the same change.
    connect(&model, &ProjectModel::filesChanged, this, [&] {
        model.changeRecords("risk", {"r1"}, [](QHash<QString, QJsonValue> &rows) { rows.insert("r1", 1); });
    });
    // A receiver of changed() that edits comes next, not inside the change being announced.
    int depth = 0;
    // The deepest nesting of the receiver. It would reach 2 if the model sent changed() again from
    // inside setUnread while the first call was still running.
    int deepest = 0;
    QList<ProjectChanges> seen;
    connect(&model, &ProjectModel::changed, this, [&](const ProjectChanges &changes) {
        deepest = std::max(deepest, ++depth);
        seen.append(changes);
        // Only the first change triggers the edit, so the chain ends after two.
        if (seen.size() == 1)
            model.setUnread(4);
        --depth;
    });

    // Inserting a sends filesChanged, whose receiver adds r1, and the first change names files and
    // records together. Its receiver then sets the unread count to 4, which comes as a second
    // change holding that kind alone.
    model.changeFiles({"a"}, [](ProjectModel::Files &rows) { rows.insert("a", file("a", "a.md")); });
    using Kind = ProjectChanges::Kind;
    QCOMPARE(seen, (QList<ProjectChanges>{
                       {.kinds = Kind::Files | Kind::Records, .files = {"a"}, .records = {{"risk", {"r1"}}}},
                       {.kinds = Kind::Unread}}));
    QCOMPARE(deepest, 1);
    QCOMPARE(model.unread(), 4);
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
    // The snapshot is placed in the cache directly, without keep(), so the owner stays empty. The
    // three models below then differ only in who owns the cache.
    ProjectCache::snapshots().insert(QStringLiteral("p1"), snapshot);

    // Before anyone kept a snapshot the owner is empty: nothing is restored.
    ProjectModel before(TestSupport::offlineClient(),
                        project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!before.loaded());
    QVERIFY(before.files().isEmpty());

    // owner() gives access to the shared value itself. A snapshot for the right project must still
    // be ignored while it belongs to somebody else, or ann would see bob's chat.
    ProjectCache::owner() = QStringLiteral("bob");
    ProjectModel other(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!other.loaded());
    QVERIFY(other.chat().isEmpty());

    ProjectCache::owner() = QStringLiteral("ann");
    ProjectModel mine(TestSupport::offlineClient(),
                      project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // A model that restores a snapshot counts as loaded at once, before anything has been fetched.
    // Live frames and errors start out empty.
    QVERIFY(mine.loaded());
    QCOMPARE(mine.files(), snapshot.files);
    QCOMPARE(mine.versions(), snapshot.versions);
    QCOMPARE(mine.chat(), snapshot.chat);
    QCOMPARE(mine.facts(), snapshot.facts);
    QCOMPARE(mine.records(), snapshot.records);
    QCOMPARE(mine.unread(), 4);
    QVERIFY(mine.live().isEmpty());
    QCOMPARE(mine.error(), std::nullopt);

    // The owner matches now, but nothing is kept for p2, so the model starts unloaded.
    ProjectModel unknown(TestSupport::offlineClient(),
                         project(QStringLiteral("p2")), QStringLiteral("ann"), QString(), QString());
    QVERIFY(!unknown.loaded());
}

void TestProjectModel::keepSwitchesOwnerAndDropsStreaming()
{
    ProjectCache::owner() = QStringLiteral("ann");
    // Two snapshots of ann's are in the cache when bob's model is kept. They have to go, since the
    // cache has one owner for all its snapshots.
    ProjectCache::snapshots().insert(QStringLiteral("p1"), ProjectCache::Snapshot{});
    ProjectCache::snapshots().insert(QStringLiteral("p2"), ProjectCache::Snapshot{});

    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p3")), QStringLiteral("bob"), QString(), QString());
    model.setChat({message(QStringLiteral("m-1"), false), message(QStringLiteral("m-2"), true), message(QStringLiteral("m-3"), false)});
    model.setUnread(2);
    // Takes the same path as a real owner switch: the model supplies its user, its project and its
    // state, and the cache changes owner before holding it.
    ProjectCache::keep(model.meId(), model.project().id, model.snapshot());

    QCOMPARE(ProjectCache::owner(), QStringLiteral("bob"));
    QCOMPARE(ProjectCache::snapshots().keys(), QStringList{QStringLiteral("p3")});
    const ProjectCache::Snapshot kept = ProjectCache::snapshots().value(QStringLiteral("p3"));
    // m-2 was still streaming, so its text was unfinished and it is left out. The other two keep
    // their order.
    QCOMPARE(kept.chat, (QList<ChatMessage>{message(QStringLiteral("m-1"), false), message(QStringLiteral("m-3"), false)}));
    QCOMPARE(kept.unread, 2);
}

// An unloaded model may hold next to nothing, and keeping it would make the next model for the
// project start as loaded from incomplete data. The first stop() must therefore leave the cache
// empty.
void TestProjectModel::stopKeepsOnlyALoadedModel()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.setUnread(1);
    model.stop();
    QVERIFY(ProjectCache::snapshots().isEmpty());

    model.setLoaded(true);
    model.stop();
    // Stopping twice is allowed and must leave the snapshot as it was.
    model.stop();
    QCOMPARE(ProjectCache::owner(), QStringLiteral("ann"));
    QCOMPARE(ProjectCache::snapshots().value(QStringLiteral("p1")).unread, 1);
}

// Returns the version with number 2 for a. A file with an empty list and a file with no list at
// all give the same answer, no value, so callers need not tell them apart.
void TestProjectModel::latest()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.setVersions({{QStringLiteral("a"), {version(QStringLiteral("a"), 1, QStringLiteral("approved")), version(QStringLiteral("a"), 2, QStringLiteral("draft"))}},
                       {QStringLiteral("b"), {}}});
    QCOMPARE(model.latest(QStringLiteral("a"))->v, 2);
    QCOMPARE(model.latest(QStringLiteral("b")), std::nullopt);
    QCOMPARE(model.latest(QStringLiteral("c")), std::nullopt);
}

// With forMe off the roles play no part, which is why the first case lists everything although it
// has none. With forMe on only the drafts the user may approve are left.
void TestProjectModel::drafts_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("forMe");
    QTest::addColumn<QStringList>("expected");

    // The first three share 5 March and come in descending order of name. notes.md is dated 1
    // January and comes last; by name alone it would stand before brief.md.
    const QStringList all{QStringLiteral("roadmap.md"), QStringLiteral("plan.md"), QStringLiteral("brief.md"), QStringLiteral("notes.md")};
    QTest::newRow("all open drafts, latest day first, then names descending") << QList<Role>{} << false << all;
    QTest::newRow("product owner may approve every one") << QList<Role>{Role::po} << true << all;
    // The brief is set apart by its docRole and not by its name or kind; the other three files
    // have no docRole.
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
    // With no roles ann is not added to the project at all, so the last case is about a non-member
    // and not about a member without roles.
    if (!roles.isEmpty())
        members.append(Member{QStringLiteral("ann"), roles, false});
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1"), members), QStringLiteral("ann"), QString(), QString());
    const QString day = QStringLiteral("2026-03-05");
    const QString later = QStringLiteral("2026-03-06");
    // Four of the eight files must be left out: old, whose newest version is approved, blank,
    // whose text is only white space, board, which is of another kind, and nokind, which has none.
    // They carry the later date, so any that slipped through would stand at the top of the list.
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
    // The count has to agree with the list for the same argument, whatever way it is worked out.
    QCOMPARE(model.draftCount(forMe), expected.size());
}

void TestProjectModel::versionsMergeByFileAndNumber()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    // Version 2 arrives before version 1, and then again with a new status. The list must end up
    // ascending with two entries, the second 2 replacing the first one, so latest() gives the
    // approved row.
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

    // Removing the last version leaves an empty list under a, in contrast to b above, where a
    // delete for an unknown file must not create one.
    model.onVersion(removal({{"file_id", "a"}, {"v", 1}}));
    model.onVersion(removal({{"file_id", "a"}, {"v", 2}}));
    QVERIFY(model.versions().contains("a"));
    QVERIFY(model.versions().value("a").isEmpty());
}

void TestProjectModel::filesMergeById()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onFile(upsert({{"id", "a"}, {"name", "a.md"}, {"type", "file"}}));
    model.onVersion(upsert(versionRow("a", 1, "draft")));
    // A second row with the same id replaces the file and leaves its versions alone.
    model.onFile(upsert({{"id", "a"}, {"name", "b.md"}, {"type", "file"}}));
    model.onFile(upsert({{"id", "c"}, {"type", "file"}})); // no name: dropped
    QCOMPARE(model.files().keys(), QStringList{"a"});
    QCOMPARE(model.files().value("a").name, QStringLiteral("b.md"));
    QCOMPARE(model.versions().value("a").size(), 1);

    // Deleting the file also drops its list of versions, so no versions stay behind without a
    // file.
    model.onFile(removal({{"id", "a"}}));
    QVERIFY(model.files().isEmpty());
    QVERIFY(!model.versions().contains("a"));
}

void TestProjectModel::chatKeepsOwnMessagesAndReplacesInPlace()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onChat(upsert(chatRow("m-q", "ann", "2026-03-05T09:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T09:00:00.001Z", true)));
    model.onChat(upsert(chatRow("m-bob", "bob", "2026-03-05T08:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-late", "ann", "2026-03-05T10:00:00.000Z", false)));
    model.onChat(upsert(chatRow("m-bad", "ann", "not a time", false)));
    // Messages are ordered by time: m-q, m-r one millisecond later, then m-late an hour on. m-bad
    // arrived last but stands first, because its time cannot be read. The row of bob is not taken
    // although its time is valid.
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-q", "m-r", "m-late"}));

    model.onFrame({{"payload", QJsonObject{{"id", "m-r"}, {"seq", 1}, {"text", "Work"}}}});
    // This row is still streaming, so it must not end the live text of m-r; only a row with
    // streaming off does that.
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T11:00:00.000Z", true, "still")));
    QVERIFY(model.live().contains("m-r"));

    // The final row takes the placeholder's place, whatever its time, and ends the frames.
    model.onChat(upsert(chatRow("m-r", "ann", "2026-03-05T11:00:00.000Z", false, "Done")));
    // The final row says 11:00, later than the 10:00 of m-late, yet m-r stays in third place.
    // Sorting it again would make a reply jump past later messages when it finishes.
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-q", "m-r", "m-late"}));
    QCOMPARE(model.chat().at(2).text, QStringLiteral("Done"));
    QVERIFY(model.live().isEmpty());

    model.onFrame({{"payload", QJsonObject{{"id", "m-q"}, {"seq", 1}, {"text", "x"}}}});
    model.onChat(removal({{"id", "m-q"}}));
    QCOMPARE(ids(model.chat()), (QStringList{"m-bad", "m-r", "m-late"}));
    // Deleting a message removes the row but not its live frame; only the finished row clears
    // that.
    QVERIFY(model.live().contains("m-q"));
}

void TestProjectModel::framesKeepTheNewestSequence()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    QSignalSpy live(&model, &ProjectModel::liveChanged);
    // Frames can arrive late or twice. Of 1, 3, 2, 3, 4 the model takes 1, 3 and 4; the 2 is older
    // than what it holds and the second 3 is no newer, so liveChanged is sent three times.
    for (const int seq : {1, 3, 2, 3, 4})
        model.onFrame({{"payload", QJsonObject{{"id", "m-r"}, {"seq", seq}, {"text", QString::number(seq)}}}});
    QCOMPARE(model.live().value("m-r").seq, 4);
    QCOMPARE(live.size(), 3);

    model.onFrame({{"id", "m-s"}, {"seq", 1}, {"text", "bare"}}); // no payload: the message itself
    model.onFrame({{"payload", "text"}, {"seq", 1}});              // neither decodes
    model.onFrame({{"payload", QJsonObject{{"id", "m-t"}, {"seq", "1"}, {"text", "x"}}}});
    // Only m-r and m-s are held. The frame for m-t is dropped because its sequence is a string and
    // not a number.
    QCOMPARE(model.live().keys().size(), 2);
    QCOMPARE(model.live().value("m-s").text, QStringLiteral("bare"));
}

void TestProjectModel::recordsActivityFactsAndUnread()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p1")), QStringLiteral("ann"), QString(), QString());
    model.onRecord(upsert(activityRow("a-1", 2000)));
    model.onRecord(upsert(activityRow("a-old", 1000)));
    // The line a-1 is held already, so this later copy is ignored and its time stays 2000. Lines
    // are ordered by time, which puts a-old first although it came second.
    model.onRecord(upsert(activityRow("a-1", 3000)));
    QCOMPARE(model.activity().size(), 2);
    QCOMPARE(model.activity().first().id, QStringLiteral("a-old"));
    QCOMPARE(model.activity().last().at, 2000.0);

    // A JSON null is a value and is kept, whereas a row without the data key has nothing to store.
    model.onRecord(upsert({{"collection", "risk"}, {"id", "r1"}, {"data", QJsonValue::Null}}));
    model.onRecord(upsert({{"collection", "risk"}, {"id", "r2"}})); // no data: dropped
    QCOMPARE(model.records().value("risk").keys(), QStringList{"r1"});
    // Removing the last risk leaves the collection in place but empty. A delete for a collection
    // the model does not hold must not create it.
    model.onRecord(removal({{"collection", "risk"}, {"id", "r1"}}));
    model.onRecord(removal({{"collection", "comment"}, {"id", "c1"}}));
    QVERIFY(model.records().contains("risk"));
    QVERIFY(!model.records().contains("comment"));
    model.onRecord(removal({{"collection", "activity"}, {"id", "a-1"}}));
    QCOMPARE(model.activity().size(), 1);

    model.setFacts({{"sprint", 1}});
    // Facts that are null leave the old ones standing. An object replaces them as a whole, so
    // sprint is gone after the next call and not merged with releases.
    model.onFacts(upsert({{"id", "p1"}, {"facts", QJsonValue::Null}}));
    QCOMPARE(model.facts(), (QJsonObject{{"sprint", 1}}));
    model.onFacts(upsert({{"id", "p1"}, {"facts", QJsonObject{{"releases", QJsonArray()}}}}));
    QCOMPARE(model.facts(), (QJsonObject{{"releases", QJsonArray()}}));

    model.setUnread(5);
    // The count of another user and one that is not a whole number are both ignored, so 5 stays
    // until ann's own 0 arrives.
    model.onUnread(upsert({{"user_id", "bob"}, {"unread", 0}}));
    model.onUnread(upsert({{"user_id", "ann"}, {"unread", 1.5}}));
    QCOMPARE(model.unread(), 5);
    model.onUnread(upsert({{"user_id", "ann"}, {"unread", 0}}));
    QCOMPARE(model.unread(), 0);
    // A delete says nothing about a new count. The 7 in the old row must not be read as one.
    model.onUnread(removal({{"user_id", "ann"}, {"unread", 7}}));
    QCOMPARE(model.unread(), 0);
}


// Takes one model through a chain of edits and compares its stories and roadmap after each with
// results computed from scratch. Each step builds on the ones before it, so their order matters.
void TestProjectModel::storiesFollowFilesAndVersions()
{
    const auto story = [](const QString &id, const QString &key) {
        FileRow row = file(id, key + QStringLiteral(".md"));
        row.story = StoryMeta{.key = key};
        return row;
    };
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p")), QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("Ann"));
    ProjectModel::Files files;
    // The ids s1 to s300 carry the keys VD-1 to VD-300, so a later step can name a story by its id
    // and know its key.
    for (int i = 1; i <= 300; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        files.insert(id, story(id, QStringLiteral("VD-%1").arg(i)));
    }
    files.insert(QStringLiteral("notes"), file(QStringLiteral("notes"), QStringLiteral("notes.md")));
    model.setFiles(files);
    // Each step changes what the rows hold or where one stands; the list and the roadmap
    // kept must be the ones made afresh.
    const QString today = QStringLiteral("2026-03-05");
    // Reading both results at every step also means that the next edit meets results already asked
    // for. QVERIFY2 returns from the lambda alone, so after a failure the later steps still run
    // and report under their own names.
    const auto check = [&model, &today](const char *step) {
        QVERIFY2(model.stories() == Planning::stories(model.files(), model.versions()), step);
        QVERIFY2(model.roadmap(today) == Planning::releases(model.files(), model.versions(), model.facts(), today), step);
    };
    check("loaded");
    model.setFacts(QJsonObject{{QStringLiteral("releases"),
                                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("1.1")}, {QStringLiteral("state"), QStringLiteral("planned")}}}}});
    check("a release planned");
    // The name matches the release just planned in the facts, so the roadmap depends on files and
    // facts together.
    model.changeFiles({QStringLiteral("s10")}, [](ProjectModel::Files &rows) { rows[QStringLiteral("s10")].story->release = QStringLiteral("1.1"); });
    check("a story put in the release");
    // VD-5 becomes VD-999, a number above all the others, so the story may no longer stand where
    // it was.
    model.changeFiles({QStringLiteral("s5")}, [](ProjectModel::Files &rows) { rows[QStringLiteral("s5")].story->key = QStringLiteral("VD-999"); });
    check("a key changed, so the story moved");
    model.changeVersions({QStringLiteral("s7")}, [](ProjectModel::Versions &rows) {
        // s7 had no versions until now. The change comes through the versions alone, with the file
        // row untouched, and still has to reach the stories.
        rows[QStringLiteral("s7")].append(version(QStringLiteral("s7"), 1, QStringLiteral("draft"), QStringLiteral("# Checkout\n")));
    });
    check("a new version gave a title");
    // One row comes and another goes in the same edit, so the number of files stays the same. VD-0
    // lies below every other key.
    model.changeFiles({QStringLiteral("s400"), QStringLiteral("s2")}, [&story](ProjectModel::Files &rows) {
        rows.insert(QStringLiteral("s400"), story(QStringLiteral("s400"), QStringLiteral("VD-0")));
        rows.remove(QStringLiteral("s2"));
    });
    check("one story added, one gone");
    model.changeFiles({QStringLiteral("s3"), QStringLiteral("notes")}, [](ProjectModel::Files &rows) {
        rows[QStringLiteral("s3")].story->type = QStringLiteral("epic");
        // The document becomes a story with the key VD-4, which s4 already has, so from here on
        // two rows share one key.
        rows[QStringLiteral("notes")].story = StoryMeta{.key = QStringLiteral("VD-4")};
    });
    check("a story became an epic, a document a story");
    // The story data stays on the row; only the kind changes. A file can thus leave the stories
    // without losing its key.
    model.changeFiles({QStringLiteral("s9")}, [](ProjectModel::Files &rows) { rows[QStringLiteral("s9")].kind = QStringLiteral("csv"); });
    check("a story file stopped being markdown");
    ProjectModel::Files renamed = model.files();
    for (auto row = renamed.begin(); row != renamed.end(); ++row) {
        // The story is optional, and a plain document has none to rename. The copy is edited first
        // and then set as a whole, so all the changed keys arrive in a single replacement.
        if (row->story)
            row->story->key.prepend(QLatin1Char('Z'));
    }
    model.setFiles(renamed);
    check("every key changed at once");
}

// The list of risks is read from the records of the "risk" collection and ordered by severity, the
// gravest first.
void TestProjectModel::risksFollowTheirRecords()
{
    ProjectModel model(TestSupport::offlineClient(),
                       project(QStringLiteral("p")), QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("Ann"));
    const auto risk = [](const QString &id, const QString &title, const QString &severity) {
        return QJsonValue(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("severity"), severity},
                                      {QStringLiteral("source"), QStringLiteral("team")}});
    };
    // Asks the model again on each call, so every comparison sees the risks as they stand after
    // the latest edit.
    const auto titles = [&model] {
        QStringList result;
        for (const Risk &each : model.risks())
            result.append(each.title);
        return result;
    };
    model.setRecords({{QStringLiteral("risk"), {{QStringLiteral("r1"), risk(QStringLiteral("r1"), QStringLiteral("Late"), QStringLiteral("low"))},
                                                {QStringLiteral("r2"), risk(QStringLiteral("r2"), QStringLiteral("Costly"), QStringLiteral("medium"))}}}});
    QCOMPARE(titles(), (QStringList{QStringLiteral("Costly"), QStringLiteral("Late")}));
    // r1 goes from low to high and so moves ahead of r2, which is medium. An edit to one record
    // can change its place as well as its title.
    model.changeRecords(QStringLiteral("risk"), {QStringLiteral("r1")}, [&risk](QHash<QString, QJsonValue> &rows) {
        rows[QStringLiteral("r1")] = risk(QStringLiteral("r1"), QStringLiteral("Very late"), QStringLiteral("high"));
    });
    QCOMPARE(titles(), (QStringList{QStringLiteral("Very late"), QStringLiteral("Costly")}));
    // A record of another collection must leave the risks as they are.
    model.changeRecords(QStringLiteral("comment"), {QStringLiteral("c1")}, [](QHash<QString, QJsonValue> &rows) {
        rows[QStringLiteral("c1")] = QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}};
    });
    QCOMPARE(titles(), (QStringList{QStringLiteral("Very late"), QStringLiteral("Costly")}));
    model.setRecords({});
    QVERIFY(model.risks().isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectModel)
#include "tst_project_model.moc"
