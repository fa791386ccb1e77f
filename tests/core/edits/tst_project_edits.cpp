/*
 * Runs the edit operations of a project model against a running test server and compares what the
 * model holds, what the server stored and which activity lines were written. A test puts its
 * starting rows straight into the server, calls reload() so that a fresh model sees them, and then
 * edits through ProjectEdits::of(*m_model), with await() running each coroutine to its end. Rows
 * inserted after a reload() stay unknown to the model until the next one, and some tests use that
 * gap on purpose. Activity lines are written in the background, so they are read through
 * serverActivity(), which waits for a given number of them.
 */
#include "core/backend/backend.h"
#include "core/edits/document_edits.h"
#include "core/edits/planning_edits.h"
#include "core/edits/record_edits.h"
#include "core/edits/story_edits.h"
#include "core/edits/tree_edits.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/edits_store.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

// The default of 3 points is what the expected sums rest on: two such stories in a sprint give the
// 6 committed points in sprintLifecycle(). Sprint 0 means that the story is in no sprint.
QJsonObject storyMeta(const QString &key, qint64 sprint, const QString &status = QStringLiteral("ready"), qint64 points = 3)
{
    return {{"key", key}, {"status", status}, {"owner", ""}, {"points", points}, {"sprint", sprint}};
}

// Gives the first line that begins with the status marker, so a marker in the middle of a line
// does not count. Without such a line the result is empty, which makes an endsWith() check on it
// fail.
QString statusLineOf(const QString &content)
{
    for (const QString &line : content.split(u'\n')) {
        if (line.startsWith(QLatin1String("**Status:**")))
            return line;
    }
    return {};
}

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test function and
// around each row of a data-driven one. The server and the signed-in user therefore last for the
// whole run, while the project and the model are new for each test or row.
class TestProjectEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void logShowsAtOnceAndWritesTheRow();
    void putRecordTimes();
    void ownerName_data();
    void ownerName();
    void recordEdits();
    void refusedCommentLeavesTheList();
    void refusedRiskOwnerGivesTheStoredOneBack();
    void createNodes();
    void concurrentBoardCallsShareOneCreation();
    void renameAndMove();
    void isInsideSurvivesCycles();
    void deleteAndUndoThreeLevels();
    void undoByADeveloperPutsBackTheApprovedPrd();
    void saveDraftIntoDraftAndAfterApproval();
    void saveDraftStartsAnEmptyDocument();
    void restoreAndSaveText();
    void concurrentSavesEndWithTheNewestText();
    void saveIntoDraftApprovedMeanwhileBecomesANewDraft();
    void storyStatusRewritesTheDraftLiterally();
    void storyOfApprovedVersionChangesTheColumnOnly();
    void setStoryFieldsAndKeepsUnknownKeys();
    void sprintLifecycle_data();
    void sprintLifecycle();
    void sprintEditKeepsUnreadableEntries();
    void releaseRenameAndDelete();

private:
    //! The rows of \a table in the test project, read as the user.
    QJsonArray serverRows(const QString &table, const QString &columns = QStringLiteral("*"));
    //! The text of the server's activity rows, waiting for the background writes.
    QStringList serverActivity(qsizetype atLeast);
    // Gives an empty object when the project has no file with this id.
    QJsonObject serverFile(const QString &id);
    QList<QJsonObject> serverVersions(const QString &fileId);
    void insertFile(const QString &id, const std::optional<QString> &parent, const QString &name, const QString &type,
                    const QJsonObject &extra = {});
    // The default for builtFrom is JSON null, so a test that cares about built_from has to pass an
    // array itself.
    void insertVersion(const QString &fileId, qint64 v, const QString &status, const QString &content,
                       const QJsonValue &builtFrom = QJsonValue::Null);
    //! A fresh model of the test project, loaded from the server.
    void reload();

    // Owned here for the whole run; it is declared before the model, so members being destroyed in
    // reverse order means the model goes first.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
    QString m_projectId;
    std::unique_ptr<ProjectModel> m_model;
};

// The sign-in needs the server, so the running check comes first. When a check fails here, Qt Test
// skips the test functions.
void TestProjectEdits::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = TestSupport::EditsStore::signInAda(*m_server, QUrl(QStringLiteral("https://vantoly.test")));
}

// A new project each time lets the tests use short ids such as "p" and "s1" again and again, since
// the reads below filter by the current project id.
void TestProjectEdits::init()
{
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    reload();
}

// Drops only the model. Nothing is removed from the server; init() moves on to a new project
// instead.
void TestProjectEdits::cleanup()
{
    m_model.reset();
}

// Replaces the model object, so references and pointers taken from the old one, such as a list
// from activity(), must not be used afterwards. By default a failed check here returns from
// reload() only; the calling test is marked as failed but runs on.
void TestProjectEdits::reload()
{
    m_model = TestSupport::EditsStore::load(m_projectId, m_userId);
    QVERIFY(!m_model->error());
}

QJsonArray TestProjectEdits::serverRows(const QString &table, const QString &columns)
{
    // The projects table holds the project under its own id, while the other tables read here
    // point to it through project_id.
    const QString idColumn = table == QLatin1String("projects") ? QStringLiteral("id") : QStringLiteral("project_id");
    return await(Backend::db().execute(Query(table).select(columns).eq(idColumn, m_projectId)));
}

QStringList TestProjectEdits::serverActivity(qsizetype atLeast)
{
    return TestSupport::serverActivity(m_projectId, atLeast);
}

// Reads all file rows of the project and picks the one asked for, so each call sees the server's
// present state and not a cached row.
QJsonObject TestProjectEdits::serverFile(const QString &id)
{
    for (const QJsonValue &row : serverRows(QStringLiteral("files"))) {
        if (row[QLatin1String("id")].toString() == id)
            return row.toObject();
    }
    return {};
}

// The order by v makes the index meaningful to callers: the first entry is the oldest version and
// the last one the newest.
QList<QJsonObject> TestProjectEdits::serverVersions(const QString &fileId)
{
    QList<QJsonObject> result;
    const QJsonArray rows = await(Backend::db().execute(Query(QStringLiteral("file_versions"))
                                                            .select(QStringLiteral("*"))
                                                            .eq(QStringLiteral("project_id"), m_projectId)
                                                            .eq(QStringLiteral("file_id"), fileId)
                                                            .order(QStringLiteral("v"))));
    for (const QJsonValue &row : rows)
        result.append(row.toObject());
    return result;
}

// The named parameters are inserted after extra has been copied, so they win over equal keys in
// it. Only feeds works the other way round: an empty array is filled in when extra brings none.
// Without a parent the row gets a null parent_id, which places it at the top level.
void TestProjectEdits::insertFile(const QString &id, const std::optional<QString> &parent, const QString &name,
                                  const QString &type, const QJsonObject &extra)
{
    QJsonObject row = extra;
    row.insert(QStringLiteral("project_id"), m_projectId);
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("parent_id"), parent ? QJsonValue(*parent) : QJsonValue::Null);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("type"), type);
    if (!row.contains(QLatin1String("feeds")))
        row.insert(QStringLiteral("feeds"), QJsonArray());
    m_server->insertRows(QStringLiteral("files"), {row});
}

// Note, author and date are fixed, so a test that needs another author has to insert its row
// itself, as undoByADeveloperPutsBackTheApprovedPrd() does.
void TestProjectEdits::insertVersion(const QString &fileId, qint64 v, const QString &status, const QString &content,
                                     const QJsonValue &builtFrom)
{
    m_server->insertRows(QStringLiteral("file_versions"),
                         {QJsonObject{{"project_id", m_projectId}, {"file_id", fileId}, {"v", v}, {"status", status},
                                      {"content", content}, {"note", "n"}, {"author", "ada"}, {"date", "2026-03-01"},
                                      {"built_from", builtFrom}}});
}

// The calls to log() are not awaited: the entries must be in the model as soon as they return, and
// the rows follow later.
void TestProjectEdits::logShowsAtOnceAndWritesTheRow()
{
    ProjectEdits::of(*m_model).records().log(QStringLiteral("first"));
    ProjectEdits::of(*m_model).records().log(QStringLiteral("second"), QStringLiteral("f-1"));
    const QList<Activity> &shown = m_model->activity();
    QCOMPARE(shown.size(), 2);
    // The model lists the newest entry first, while serverActivity() gives the oldest first, hence
    // the opposite orders in this test.
    QCOMPARE(shown[0].text, QStringLiteral("second"));
    QCOMPARE(shown[0].fileId, QStringLiteral("f-1"));
    QCOMPARE(shown[1].who, QStringLiteral("ada"));
    QVERIFY(shown[0].id.startsWith(QLatin1String("a-")));
    QVERIFY(shown[0].id != shown[1].id);

    // Waiting for two lines here also ensures that both rows exist before the next read of
    // project_records.
    QCOMPARE(serverActivity(2), (QStringList{"first", "second"}));
    const QJsonArray rows = serverRows(QStringLiteral("project_records"));
    for (const QJsonValue &row : rows) {
        const QJsonObject data = row[QLatin1String("data")].toObject();
        // The id is kept twice, as the column of the row and inside its data, and both must agree.
        QCOMPARE(row[QLatin1String("id")].toString(), data.value(QLatin1String("id")).toString());
        // The key fileId exists only for the entry logged with a file; without one it is left out
        // of the data.
        QCOMPARE(data.contains(QLatin1String("fileId")), data.value(QLatin1String("text")) == QLatin1String("second"));
    }
}

// Checks the time column that putRecord() gives a row. A risk carries no time, so its row is
// stamped with the start of 1970, while the comment's row begins with the current year.
void TestProjectEdits::putRecordTimes()
{
    // Whole records, as the server takes only those with every field it needs.
    const QJsonObject risk{{"id", "r1"}, {"title", "Outage"}, {"severity", "high"}, {"source", "ai"}};
    QJsonObject again = risk;
    again.insert(QStringLiteral("title"), QStringLiteral("again"));
    const QJsonObject comment{{"id", "c1"}, {"author", "ada"}, {"role", "Product owner"}, {"text", "Hi"},
                              {"at", 1767225600000.0}};
    await(ProjectEdits::of(*m_model).records().putRecord(QStringLiteral("risk"), QStringLiteral("r1"), risk));
    await(ProjectEdits::of(*m_model).records().putRecord(QStringLiteral("comment"), QStringLiteral("c1"), comment));
    // Writes r1 a second time with a changed title; the model must show the newer title under the
    // same id.
    await(ProjectEdits::of(*m_model).records().putRecord(QStringLiteral("risk"), QStringLiteral("r1"), again));
    QCOMPARE(m_model->records().value("risk").value("r1")[QLatin1String("title")].toString(), QStringLiteral("again"));
    QHash<QString, QString> at;
    for (const QJsonValue &row : serverRows(QStringLiteral("project_records")))
        at.insert(row[QLatin1String("id")].toString(), row[QLatin1String("at")].toString());
    QCOMPARE(at.size(), 2);
    QVERIFY(at.value("r1").startsWith(QLatin1String("1970-01-01T00:00:00")));
    QVERIFY(at.value("c1").startsWith(QString::number(QDate::currentDate().year())));
}

// The last two rows show the limits of the lookup. "Zed" matches no one and comes back as given.
// "bob" is the short name of a known person who is not a member, so it is not resolved either,
// although the id "u-bob" is.
void TestProjectEdits::ownerName_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("user id") << QStringLiteral("u-bob") << QStringLiteral("Bob Stone");
    QTest::newRow("member short name, other case") << QStringLiteral("ADA") << QStringLiteral("Ada Lovelace");
    QTest::newRow("no one") << QStringLiteral("Zed") << QStringLiteral("Zed");
    QTest::newRow("non-member found only by id") << QStringLiteral("bob") << QStringLiteral("bob");
}

void TestProjectEdits::ownerName()
{
    QFETCH(QString, owner);
    QFETCH(QString, name);
    // Both people are known here, but only the first is a member of the project. That difference
    // is what separates the "ADA" row from the "bob" row.
    const QHash<QString, Person> people{{m_userId, Person{m_userId, "Ada Lovelace", "Ada", {}, {}, {}, {}}},
                                        {"u-bob", Person{"u-bob", "Bob Stone", "bob", {}, {}, {}, {}}}};
    QCOMPARE(m_model->ownerName(owner, people), name);
}

// Runs the record edits one after another in one project, since the activity lines at the end are
// compared as one list in order.
void TestProjectEdits::recordEdits()
{
    const QString longText = QString(70, u'x');
    // This comment is blank once trimmed, so it must leave neither a comment nor an activity line.
    await(ProjectEdits::of(*m_model).records().addComment(QStringLiteral("   "), std::nullopt));
    // The text has 70 characters, more than the 60 that the activity line quotes, so the check at
    // the end sees the cut. The spaces and the line break around it must not count towards those
    // 60.
    await(ProjectEdits::of(*m_model).records().addComment(QStringLiteral("  ") + longText + QStringLiteral("\n"), std::nullopt));
    QCOMPARE(m_model->comments().size(), 1);
    QCOMPARE(m_model->comments().first().role, QStringLiteral("Product owner"));

    const ChecklistItem item{"k1", "Backups", false, "ada"};
    // The item was not stored before. Toggling takes it from done = false to true and adds it to
    // the checklist in that state.
    await(ProjectEdits::of(*m_model).records().toggleChecklist(item));
    QVERIFY(m_model->checklist().first().done);

    const Risk risk{"r1", "Outage", "high", "ai", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // The owner is kept exactly as given, with its leading spaces, while the activity line names
    // only the first word, "Bob". Assigning also fills in the review, which the risk passed in
    // does not have.
    await(ProjectEdits::of(*m_model).records().assignRisk(risk, QStringLiteral("  Bob Stone")));
    QCOMPARE(m_model->risks().first().owner, QStringLiteral("  Bob Stone"));
    QVERIFY(!m_model->risks().first().review->isEmpty());

    insertFile("s1", std::nullopt, "ACM-1.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", storyMeta("ACM-1", 0)}});
    insertVersion("s1", 1, "draft", "# T\n\n## Acceptance criteria\n- Given a user\n- it works\n");
    reload();
    // The update replaces the whole list of roles, so "po" has to be named again beside "qa" to
    // keep it.
    const Query asQa = Query(QStringLiteral("project_members"))
                           .update({{"roles", QJsonArray{"po", "qa"}}})
                           .eq(QStringLiteral("project_id"), m_projectId)
                           .eq(QStringLiteral("user_id"), m_userId);
    await(Backend::db().execute(asQa));
    await(ProjectEdits::of(*m_model).records().ensureTestCases(QStringLiteral("s1")));
    // The second call must add nothing: the story has two acceptance criteria, and there are still
    // two cases afterwards.
    await(ProjectEdits::of(*m_model).records().ensureTestCases(QStringLiteral("s1")));
    const QList<TestCase> cases = m_model->testCases(QStringLiteral("s1"));
    QCOMPARE(cases.size(), 2);
    // A case is made from its criterion by putting "Check: " in front and lowering the first
    // letter, so "Given a user" becomes "Check: given a user".
    QCOMPARE(cases[0].text, QStringLiteral("Check: given a user"));
    await(ProjectEdits::of(*m_model).records().setTestCase(cases[1], QStringLiteral("pass")));

    // The new model holds only what the server stored, so the checks that follow prove that the
    // result and the checklist item were written and not just shown.
    reload();
    QCOMPARE(m_model->testCases(QStringLiteral("s1"))[1].status, QStringLiteral("pass"));
    QCOMPARE(m_model->checklist().size(), 1);
    QCOMPARE(serverActivity(3), (QStringList{QStringLiteral("commented: \u201c") + QString(60, u'x') + QStringLiteral("\u201d"),
                                             QStringLiteral("checked off \u201cBackups\u201d"),
                                             QStringLiteral("assigned the risk \u201cOutage\u201d to Bob")}));
}

void TestProjectEdits::refusedCommentLeavesTheList()
{
    // The server takes a comment only from the author whose profile name it carries.
    Project project = m_model->project();
    // Uses the real user's id and session but another name, so the author name on its comments
    // differs from the profile and the write is refused.
    ProjectModel impostor(Backend::db(), project, m_userId, QStringLiteral("mallory"), QStringLiteral("Mallory"));
    await(impostor.load());
    // The spy starts after load(), so it counts only the changes made by the edit.
    QSignalSpy changes(&impostor, &ProjectModel::recordsChanged);
    QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(impostor).records().addComment(QStringLiteral("hi"), std::nullopt)));
    QVERIFY(impostor.comments().isEmpty());
    // One change shows the comment at once, and the second takes it away again after the refusal.
    QCOMPARE(changes.size(), 2);
}

void TestProjectEdits::refusedRiskOwnerGivesTheStoredOneBack()
{
    const Risk risk{"r1", "Outage", "high", "ai", QStringLiteral("Ann Lee"), std::nullopt, std::nullopt, std::nullopt};
    // Stores the risk with its first owner while the user may still edit, so that there is a value
    // to go back to. After the change of role this write would be refused too.
    await(ProjectEdits::of(*m_model).records().putRecord(QStringLiteral("risk"), risk.id, risk.toJson()));
    // The server takes risks only from members who may edit the project.
    const Query asStakeholder = Query(QStringLiteral("project_members"))
                                    .update({{"roles", QJsonArray{"stakeholder"}}})
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("user_id"), m_userId);
    await(Backend::db().execute(asStakeholder));
    QSignalSpy changes(m_model.get(), &ProjectModel::recordsChanged);
    QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(*m_model).records().assignRisk(risk, QStringLiteral("Bob Stone"))));
    // Compares the whole risk and not just its owner, so a review left behind by the refused
    // assignment would show up as well.
    QCOMPARE(m_model->risks(), QList<Risk>{risk});
    QCOMPARE(changes.size(), 2);
    // A refused assignment must not leave a line saying that it happened.
    QVERIFY(m_model->activity().isEmpty());
}

// Covers the names and contents that new nodes get when the caller gives little or nothing.
void TestProjectEdits::createNodes()
{
    // Takes the default folder name beforehand. The blank name given below then falls back to
    // "new-folder", finds it in use and becomes "new-folder-2".
    insertFile("f-top", std::nullopt, "new-folder", "folder");
    reload();
    const QString folder = await(ProjectEdits::of(*m_model).tree().createFolder(QStringLiteral(" \t"), std::nullopt));
    QCOMPARE(m_model->files().value(folder).name, QStringLiteral("new-folder-2"));

    // A name without an extension becomes a markdown document, here "notes.md". "Data.CSV" keeps
    // its spelling, yet its extension is recognised despite the capitals and gives the kind "csv".
    const QString doc = await(ProjectEdits::of(*m_model).tree().createFile(QStringLiteral("notes"), folder));
    const QString csv = await(ProjectEdits::of(*m_model).tree().createFile(QStringLiteral("Data.CSV"), folder));
    // With no text for the name, the story is called "new-story". The key in front, ACM-1, is the
    // first in this project, although the epic passed in is ACM-9.
    const QString story = await(ProjectEdits::of(*m_model).tree().createStory(QStringLiteral("story"), QString(), QStringLiteral("ACM-9"), 0));
    // Whichever of the two calls runs first creates the board, and the other has to find it again.
    QCOMPARE(await(ProjectEdits::of(*m_model).tree().boardId()), await(ProjectEdits::of(*m_model).tree().boardId()));

    QCOMPARE(serverFile(doc).value("doc_role").toString(), QStringLiteral("doc"));
    const QList<QJsonObject> docVersions = serverVersions(doc);
    QCOMPARE(docVersions.size(), 1);
    QCOMPARE(docVersions[0].value("note").toString(), QStringLiteral("Created."));
    QCOMPARE(docVersions[0].value("built_from").toArray(), QJsonArray());
    // A csv keeps its text in the body of the file row and starts with a header line, whereas the
    // markdown document above has its text in a version.
    QCOMPARE(serverFile(csv).value("body").toObject().value("text").toString(), QStringLiteral("name,value\n"));
    QCOMPARE(serverFile(csv).value("kind").toString(), QStringLiteral("csv"));

    const QJsonObject storyRow = serverFile(story);
    QCOMPARE(storyRow.value("name").toString(), QStringLiteral("ACM-1-new-story.story"));
    QCOMPARE(storyRow.value("story").toObject().value("epic").toString(), QStringLiteral("ACM-9"));
    QVERIFY(statusLineOf(serverVersions(story)[0].value("content").toString()).endsWith(QStringLiteral(" · **Epic:** ACM-9")));

    // The lines give full paths, and a folder ends in a slash. The folders planning and stories
    // were made on the way to the story and get no line of their own.
    QCOMPARE(serverActivity(4), (QStringList{"created new-folder-2/", "created new-folder-2/notes.md",
                                             "created new-folder-2/Data.CSV", "created planning/stories/ACM-1-new-story.story"}));
}

void TestProjectEdits::concurrentBoardCallsShareOneCreation()
{
    // Both start before the first has stored its folders: one board, one of each folder.
    auto first = ProjectEdits::of(*m_model).tree().boardId();
    auto second = ProjectEdits::of(*m_model).tree().boardId();
    // A task cannot be copied, so it is moved into await().
    const std::optional<QString> board = await(std::move(first));
    QVERIFY(board);
    QCOMPARE(await(std::move(second)), board);
    QCOMPARE(await(ProjectEdits::of(*m_model).tree().boardId()), board);

    QStringList stored;
    for (const QJsonValue &row : serverRows(QStringLiteral("files"), QStringLiteral("name")))
        stored.append(row[QLatin1String("name")].toString());
    // The query asks for no order, so the names are sorted before the comparison. Capital letters
    // sort before small ones, which puts "Sprint board.board" first.
    stored.sort();
    QCOMPARE(stored, (QStringList{"Sprint board.board", "planning", "sprints"}));
    QCOMPARE(serverFile(*board).value("kind").toString(), QStringLiteral("board"));
}

// Mixes edits that must do nothing with edits that count; the activity list at the end tells them
// apart.
void TestProjectEdits::renameAndMove()
{
    insertFile("d", std::nullopt, "docs", "folder");
    insertFile("e", QStringLiteral("d"), "deep", "folder");
    insertFile("a", QStringLiteral("d"), "notes.md", "file", {{"kind", "markdown"}});
    insertFile("b", std::nullopt, "Spec.md", "file", {{"kind", "markdown"}});
    reload();

    // These three calls must change nothing and raise no error. Adding the extension to "notes"
    // gives the name the file already has, and moving the folder "d" into its own child or into
    // itself would cut it off from the top level in a loop.
    await(ProjectEdits::of(*m_model).tree().rename(QStringLiteral("a"), QStringLiteral("notes")));
    await(ProjectEdits::of(*m_model).tree().move(QStringLiteral("d"), QStringLiteral("e")));
    await(ProjectEdits::of(*m_model).tree().move(QStringLiteral("d"), QStringLiteral("d")));
    // The name is trimmed and the file keeps its extension, so " plan " becomes "plan.md".
    await(ProjectEdits::of(*m_model).tree().rename(QStringLiteral("a"), QStringLiteral(" plan ")));
    await(ProjectEdits::of(*m_model).tree().move(QStringLiteral("a"), std::nullopt));

    QCOMPARE(serverFile("a").value("name").toString(), QStringLiteral("plan.md"));
    // Tells a file at the top level from a file that is gone: for an absent row the value would be
    // undefined, which does not equal null.
    QCOMPARE(serverFile("a").value("parent_id"), QJsonValue(QJsonValue::Null));
    await(ProjectEdits::of(*m_model).tree().move(QStringLiteral("b"), QStringLiteral("d")));
    // Shows that the two refused moves of "d" left its parent alone on the server too.
    QCOMPARE(serverFile("d").value("parent_id"), QJsonValue(QJsonValue::Null));
    QCOMPARE(serverActivity(3), (QStringList{"renamed notes.md to plan.md", "moved plan.md to /", "moved Spec.md to docs/"}));
}

void TestProjectEdits::isInsideSurvivesCycles()
{
    ProjectModel::Files files;
    // The parents form a loop, x to y to z and back to x, with "leaf" hanging from x. Following
    // the parents upwards from "leaf" therefore never reaches a top level.
    for (const auto &[id, parent] : QList<std::pair<QString, QString>>{{"x", "y"}, {"y", "z"}, {"z", "x"}, {"leaf", "x"}}) {
        FileRow row;
        row.id = id;
        row.parentId = parent;
        row.type = QStringLiteral("folder");
        files.insert(id, row);
    }
    m_model->setFiles(files);
    // The way up from "leaf" passes x and y and then meets z. For "elsewhere" there is no match,
    // so the walk has to notice the loop to come to an end.
    QVERIFY(Tree::isInside(m_model->files(), QStringLiteral("leaf"), QStringLiteral("z")));
    QVERIFY(!Tree::isInside(m_model->files(), QStringLiteral("leaf"), QStringLiteral("elsewhere")));
    // An unknown id gives an empty record instead of an error.
    QCOMPARE(ProjectEdits::of(*m_model).tree().snapshot(QStringLiteral("nowhere")).name, QString());

    // Undo of rows whose parents loop still orders them and ends.
    TreeEdits::Deleted looped;
    looped.rows = files.values();
    const QList<FileRow> rows = files.values();
    // Empties the model first, so the files counted at the end can only come from the undo. That
    // undo fails, but it ends, and its four rows remain in the model.
    m_model->setFiles({});
    QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(*m_model).tree().undo(looped)).has_value());
    QCOMPARE(m_model->files().size(), rows.size());
}

// Deletes a folder that holds a folder that holds a file with two versions, and checks that undo
// brings back each level with its details.
void TestProjectEdits::deleteAndUndoThreeLevels()
{
    const QJsonObject source{{"url", "https://example.com/browse/ACM-1"}};
    insertFile("docs", std::nullopt, "docs", "folder");
    insertFile("specs", QStringLiteral("docs"), "specs", "folder");
    insertFile("a", QStringLiteral("specs"), "a.md", "file", {{"kind", "markdown"}, {"source", source}});
    insertVersion("a", 1, "approved", "one", QJsonArray{QJsonObject{{"id", "brief"}, {"v", 1}}});
    insertVersion("a", 2, "draft", "two");
    reload();
    const QJsonArray filesBefore = serverRows(QStringLiteral("files"));

    // The snapshot has to be taken before the delete, because undo() gets its rows and versions
    // from this record alone. It holds three files and folders and two versions.
    const TreeEdits::Deleted record = ProjectEdits::of(*m_model).tree().snapshot(QStringLiteral("docs"));
    QCOMPARE(record.name, QStringLiteral("docs"));
    QCOMPARE(record.rows.size(), 3);
    QCOMPARE(record.versions.size(), 2);
    await(ProjectEdits::of(*m_model).tree().deleteNode(QStringLiteral("docs")));
    QVERIFY(m_model->files().isEmpty());
    QVERIFY(m_model->versions().isEmpty());
    QVERIFY(serverRows(QStringLiteral("files")).isEmpty());
    QVERIFY(serverVersions("a").isEmpty());

    await(ProjectEdits::of(*m_model).tree().undo(record));
    QCOMPARE(m_model->files().value("a").source, std::optional<QJsonValue>(source));
    QCOMPARE(m_model->versions().value("a").size(), 2);
    // The file's source is a nested object, which must survive the way out of the server and back
    // unchanged.
    QCOMPARE(serverFile("a").value("source").toObject(), source);
    QCOMPARE(serverRows(QStringLiteral("files")).size(), filesBefore.size());
    const QList<QJsonObject> versions = serverVersions("a");
    QCOMPARE(versions.size(), 2);
    // Undo must keep the old status and the list behind built_from; a version put back as a new
    // draft would lose both.
    QCOMPARE(versions[0].value("status").toString(), QStringLiteral("approved"));
    QCOMPARE(versions[0].value("built_from").toArray().size(), 1);
    QCOMPARE(versions[1].value("content").toString(), QStringLiteral("two"));

    // Deletes a restored node at the bottom. Its line shows the full path "docs/specs/a.md", which
    // needs the restored parents.
    await(ProjectEdits::of(*m_model).tree().deleteNode(QStringLiteral("a")));
    QCOMPARE(serverActivity(3), (QStringList{"deleted docs", "undid a delete", "deleted docs/specs/a.md"}));
}

void TestProjectEdits::undoByADeveloperPutsBackTheApprovedPrd()
{
    // A developer may neither approve a prd nor write under the PO's name, but may undo their own delete.
    await(Backend::db().execute(Query(QStringLiteral("project_members"))
                                    .update({{"roles", QJsonArray{"developer"}}})
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("user_id"), m_userId)));
    insertFile("p", std::nullopt, "prd.md", "file", {{"kind", "markdown"}, {"doc_role", "prd"}});
    // The row goes in through the fixture, so the user's role does not stop an approved version.
    // It is written out here because insertVersion() always uses the author "ada", and the test
    // needs someone else's name.
    m_server->insertRows(QStringLiteral("file_versions"),
                         {QJsonObject{{"project_id", m_projectId}, {"file_id", "p"}, {"v", 1}, {"status", "approved"},
                                      {"content", "one"}, {"note", "Approved."}, {"author", "Pat Owner"}, {"date", "2026-03-01"}}});
    reload();

    const TreeEdits::Deleted record = ProjectEdits::of(*m_model).tree().snapshot(QStringLiteral("p"));
    await(ProjectEdits::of(*m_model).tree().deleteNode(QStringLiteral("p")));
    await(ProjectEdits::of(*m_model).tree().undo(record));
    const QList<QJsonObject> versions = serverVersions("p");
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions[0].value("status").toString(), QStringLiteral("approved"));
    // The author must be the one from the snapshot and not the user who undid the delete.
    QCOMPARE(versions[0].value("author").toString(), QStringLiteral("Pat Owner"));
}

void TestProjectEdits::saveDraftIntoDraftAndAfterApproval()
{
    const QJsonArray builtFrom{QJsonObject{{"id", "brief"}, {"v", 2}}};
    insertFile("p", std::nullopt, "prd.md", "file", {{"kind", "markdown"}});
    insertVersion("p", 1, "approved", "old", builtFrom);
    reload();

    // The first save equals the newest text and does nothing. The second finds that v1 is approved
    // and opens v2 as a draft. The third writes into that same draft, so two versions remain and
    // not three.
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("old")));
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("new 1")));
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("new 2")));
    const QList<QJsonObject> versions = serverVersions("p");
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[1].value("status").toString(), QStringLiteral("draft"));
    QCOMPARE(versions[1].value("content").toString(), QStringLiteral("new 2"));
    QCOMPARE(versions[1].value("note").toString(), QStringLiteral("Edited by ada."));
    // The new draft takes over built_from from the version before it.
    QCOMPARE(versions[1].value("built_from").toArray(), builtFrom);
    // Only the save that opened the draft is logged; saving again into the same draft adds no
    // line.
    QCOMPARE(m_model->activity().size(), 1);
    QCOMPARE(serverActivity(1), QStringList{"edited prd.md (v2 draft)"});
}

void TestProjectEdits::saveDraftStartsAnEmptyDocument()
{
    insertFile("p", std::nullopt, "notes.md", "file", {{"kind", "markdown"}});
    reload();

    // Saving empty text into a document without versions must not create one, and a save for an
    // unknown file is ignored without an error.
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QString()));
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("gone"), QStringLiteral("text")));
    QVERIFY(serverVersions("p").isEmpty());
    QVERIFY(!m_model->versions().contains(QStringLiteral("gone")));

    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("# Notes\n")));
    const QList<QJsonObject> versions = serverVersions("p");
    QCOMPARE(versions.size(), 1);
    // The first real text opens version 1, as a draft.
    QCOMPARE(versions[0].value("v").toInteger(), 1);
    QCOMPARE(versions[0].value("status").toString(), QStringLiteral("draft"));
    QCOMPARE(versions[0].value("content").toString(), QStringLiteral("# Notes\n"));
    QCOMPARE(m_model->latest(QStringLiteral("p"))->v, 1);
}

void TestProjectEdits::restoreAndSaveText()
{
    insertFile("p", std::nullopt, "prd.md", "file", {{"kind", "markdown"}});
    insertVersion("p", 1, "approved", "first");
    insertVersion("p", 2, "approved", "second");
    insertFile("t", std::nullopt, "todo.txt", "file", {{"kind", "text"}, {"body", QJsonObject{{"text", "a"}, {"author", "x"}}}});
    reload();

    // There is no version 9, so this call does nothing. Restoring v1 then opens a third version,
    // since v2 is approved, and restoring v2 overwrites that draft. The result is three versions,
    // the last with the text and the note of the second restore.
    await(ProjectEdits::of(*m_model).documents().restore(QStringLiteral("p"), 9));
    await(ProjectEdits::of(*m_model).documents().restore(QStringLiteral("p"), 1));
    await(ProjectEdits::of(*m_model).documents().restore(QStringLiteral("p"), 2));
    const QList<QJsonObject> versions = serverVersions("p");
    QCOMPARE(versions.size(), 3);
    QCOMPARE(versions[2].value("content").toString(), QStringLiteral("second"));
    QCOMPARE(versions[2].value("note").toString(), QStringLiteral("Restored from v2."));

    // Saving the same text changes nothing. The next call replaces only the text in the body and
    // must leave the key "author" beside it alone.
    await(ProjectEdits::of(*m_model).documents().saveText(QStringLiteral("t"), QStringLiteral("a")));
    await(ProjectEdits::of(*m_model).documents().saveText(QStringLiteral("t"), QStringLiteral("b")));
    QCOMPARE(serverFile("t").value("body").toObject(), (QJsonObject{{"text", "b"}, {"author", "x"}}));
    QCOMPARE(serverActivity(2), (QStringList{"restored prd.md from v1", "restored prd.md from v2"}));
}

void TestProjectEdits::concurrentSavesEndWithTheNewestText()
{
    insertFile("p", std::nullopt, "prd.md", "file", {{"kind", "markdown"}});
    insertVersion("p", 1, "approved", "v1");
    reload();

    // The six saves are started one after another without waiting, so they overlap. The tasks are
    // kept in a vector so that each can be awaited later.
    std::vector<QCoro::Task<>> saves;
    for (int i = 1; i <= 6; ++i)
        saves.push_back(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("text %1").arg(i)));
    for (QCoro::Task<> &save : saves)
        await(std::move(save));
    const QList<QJsonObject> versions = serverVersions("p");
    // The overlapping saves must share one draft beside the approved v1, and the text of the last
    // call must win on the server and in the model.
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[1].value("content").toString(), QStringLiteral("text 6"));
    QCOMPARE(m_model->latest(QStringLiteral("p"))->content, QStringLiteral("text 6"));
}

void TestProjectEdits::saveIntoDraftApprovedMeanwhileBecomesANewDraft()
{
    insertFile("p", std::nullopt, "prd.md", "file", {{"kind", "markdown"}});
    insertVersion("p", 1, "draft", "draft text");
    reload();
    // Approves the version directly on the server, as another client would, while the model still
    // takes it for a draft. The filter names no version number, which is enough because the file
    // has only one.
    await(Backend::db().execute(Query(QStringLiteral("file_versions"))
                                    .update({{"status", "approved"}, {"date", "2026-03-02"}})
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("file_id"), QStringLiteral("p"))));

    // The approved text stays; the save is the next draft.
    await(ProjectEdits::of(*m_model).documents().saveDraft(QStringLiteral("p"), QStringLiteral("mine")));
    const QList<QJsonObject> versions = serverVersions("p");
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[0].value("content").toString(), QStringLiteral("draft text"));
    QCOMPARE(versions[0].value("status").toString(), QStringLiteral("approved"));
    QCOMPARE(versions[1].value("content").toString(), QStringLiteral("mine"));
    QCOMPARE(versions[1].value("status").toString(), QStringLiteral("draft"));
}

void TestProjectEdits::storyStatusRewritesTheDraftLiterally()
{
    // Holds "$1" and "\0", which a pattern replacement could read as references to captured text.
    // They must arrive in the document as plain characters.
    const QString owner = QStringLiteral("A$1 \\0 Cash");
    QJsonObject meta = storyMeta("ACM-1", 0);
    meta.insert(QStringLiteral("owner"), owner);
    meta.insert(QStringLiteral("note"), QStringLiteral("waiting"));
    insertFile("s", std::nullopt, "ACM-1.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", meta}});
    // The text has two status lines, and its owner "x" differs from the one in the story's fields.
    insertVersion("s", 1, "draft", "# ACM-1 · T\n\n**Status:** Ready · **Owner:** x\n\n**Status:** second\n");
    reload();

    // The story is already ready, so this call changes nothing and logs nothing. Going to blocked
    // without a note keeps the old note, "waiting".
    await(ProjectEdits::of(*m_model).stories().setStatus(QStringLiteral("s"), QStringLiteral("ready"), std::nullopt, {}));
    await(ProjectEdits::of(*m_model).stories().setStatus(QStringLiteral("s"), QStringLiteral("blocked"), std::nullopt, {}));
    QCOMPARE(m_model->files().value("s").story->note, QStringLiteral("waiting"));
    await(ProjectEdits::of(*m_model).stories().setStatus(QStringLiteral("s"), QStringLiteral("on_hold"), QStringLiteral("vendor"), {}));
    // Leaving the hold without giving a note removes the stored one, "vendor", together with its
    // key.
    await(ProjectEdits::of(*m_model).stories().setStatus(QStringLiteral("s"), QStringLiteral("in_progress"), std::nullopt, {}));

    const QJsonObject stored = serverFile("s").value("story").toObject();
    QCOMPARE(stored.value("status").toString(), QStringLiteral("in_progress"));
    QVERIFY(!stored.contains("note"));
    const QString content = serverVersions("s")[0].value("content").toString();
    // The first status line is rebuilt from the story's fields, so the owner "x" gives way to the
    // stored one and the points appear. The second status line stays as it was.
    QCOMPARE(content, QStringLiteral("# ACM-1 · T\n\n**Status:** In progress · **Owner:** ") + owner
                          + QStringLiteral(" · **Points:** 3\n\n**Status:** second\n"));
    QCOMPARE(serverActivity(3), (QStringList{"moved ACM-1 to Blocked", "moved ACM-1 to On Hold: vendor", "moved ACM-1 to In progress"}));
}

// An approved text must not change with the story's status: the field on the file row becomes
// done, while the version keeps "Ready" and no new draft is opened.
void TestProjectEdits::storyOfApprovedVersionChangesTheColumnOnly()
{
    const QString approved = QStringLiteral("**Status:** Ready · **Owner:** Unassigned · **Points:** 3\n");
    insertFile("s", std::nullopt, "ACM-1.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", storyMeta("ACM-1", 0)}});
    insertVersion("s", 1, "approved", approved);
    reload();
    await(ProjectEdits::of(*m_model).stories().setStatus(QStringLiteral("s"), QStringLiteral("done"), std::nullopt, {}));
    QCOMPARE(serverFile("s").value("story").toObject().value("status").toString(), QStringLiteral("done"));
    QCOMPARE(serverVersions("s").size(), 1);
    QCOMPARE(serverVersions("s")[0].value("content").toString(), approved);
    QCOMPARE(m_model->latest(QStringLiteral("s"))->content, approved);
}

void TestProjectEdits::setStoryFieldsAndKeepsUnknownKeys()
{
    QJsonObject meta = storyMeta("ACM-1", 2);
    meta.insert(QStringLiteral("epic"), QStringLiteral("ACM-9"));
    // A key that the edits do not know; it must still be there after the story has been written
    // back.
    meta.insert(QStringLiteral("imported"), QJsonObject{{"from", "jira"}});
    insertFile("s", std::nullopt, "ACM-1.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", meta}});
    insertVersion("s", 1, "draft", "**Status:** Ready\n");
    reload();

    // All the values given are the current ones, so the call leaves no activity line. Fields that
    // are not named in the braces are left as they are.
    await(ProjectEdits::of(*m_model).stories().setStory(QStringLiteral("s"), {.points = 3, .sprint = 2, .epic = QStringLiteral("ACM-9")}, {}));
    // A blank owner counts as none, and 250 points are cut to the upper limit of 100.
    await(ProjectEdits::of(*m_model).stories().setStory(QStringLiteral("s"), {.owner = QStringLiteral("  \t"), .points = 250}, {}));
    // A sprint below zero becomes 0, meaning none, and an empty epic removes the key from the
    // stored story.
    await(ProjectEdits::of(*m_model).stories().setStory(QStringLiteral("s"), {.sprint = -1, .epic = QString(), .release = QStringLiteral("R1")}, {}));

    const QJsonObject stored = serverFile("s").value("story").toObject();
    QCOMPARE(stored.value("imported").toObject(), (QJsonObject{{"from", "jira"}}));
    QCOMPARE(stored.value("points").toInteger(), 100);
    QCOMPARE(stored.value("sprint").toInteger(), 0);
    QVERIFY(!stored.contains("epic"));
    QCOMPARE(serverVersions("s")[0].value("content").toString(),
             QStringLiteral("**Status:** Ready · **Owner:** Unassigned · **Points:** 100 · **Release:** R1\n"));
    // Each call writes one line, in which its changes are joined by commas.
    QCOMPARE(serverActivity(2), (QStringList{"set the owner of ACM-1 to none, points of ACM-1 to 100",
                                             "set the sprint of ACM-1 to none, epic of ACM-1 to none, release of ACM-1 to R1"}));
}

// Each story has 3 points, so a sprint of two commits 6, and each story that is done counts 3 of
// them. carriedTo is the sprint expected for unfinished stories: 2 for the sprint named "Later", 0
// for the backlog. When all are done it plays no part.
void TestProjectEdits::sprintLifecycle_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<bool>("toNext");
    QTest::addColumn<qint64>("carriedTo");
    QTest::addColumn<QString>("line");
    QTest::newRow("all done") << QStringList{"done", "done"} << true << qint64(0)
                              << QStringLiteral("completed Sprint 1: 6 of 6 points done");
    QTest::newRow("one story to the next sprint") << QStringList{"done", "ready"} << true << qint64(2)
                                                  << QStringLiteral("completed Sprint 1: 3 of 6 points done, 1 story moved to Later");
    QTest::newRow("two stories to the backlog") << QStringList{"ready", "blocked"} << false << qint64(0)
                                                << QStringLiteral("completed Sprint 1: 0 of 6 points done, 2 stories moved to the backlog");
}

void TestProjectEdits::sprintLifecycle()
{
    QFETCH(QStringList, statuses);
    QFETCH(bool, toNext);
    QFETCH(qint64, carriedTo);
    QFETCH(QString, line);
    for (int i = 0; i < statuses.size(); ++i) {
        const QString id = QStringLiteral("s%1").arg(i + 1);
        // The stories name sprint 1 before it exists; the first planned sprint gets that number
        // and so finds them in it.
        insertFile(id, std::nullopt, id + ".story", "file",
                   {{"kind", "markdown"}, {"doc_role", "story"}, {"story", storyMeta("ACM-" + QString::number(i + 1), 1, statuses[i])}});
    }
    reload();

    // A blank name becomes "Sprint 1", after the number. An empty goal is left out of the stored
    // sprint, while the goal " " given to the next sprint is kept as it is.
    await(ProjectEdits::of(*m_model).planning().planSprint(QStringLiteral("  "), QString(), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13")));
    await(ProjectEdits::of(*m_model).planning().planSprint(QStringLiteral("Later"), QStringLiteral(" "), QStringLiteral("2026-03-16"), QStringLiteral("2026-03-27")));
    // Gives nothing when the sprint was started and a message for the user when it was not. Sprint
    // 2 is refused because sprint 1 is running.
    QCOMPARE(await(ProjectEdits::of(*m_model).planning().startSprint(1)), std::nullopt);
    QCOMPARE(await(ProjectEdits::of(*m_model).planning().startSprint(2)), QStringLiteral("Complete the running sprint before starting another."));
    // A running sprint cannot be deleted; the next call still finds it and completes it.
    await(ProjectEdits::of(*m_model).planning().deleteSprint(1, {}));
    await(ProjectEdits::of(*m_model).planning().completeSprint(1, toNext, {}));

    const QJsonObject facts = serverRows(QStringLiteral("projects"), QStringLiteral("facts"))[0][QLatin1String("facts")].toObject();
    QCOMPARE(facts.value("sprint"), QJsonValue(QJsonValue::Null));
    const QJsonArray sprints = facts.value("sprints").toArray();
    QCOMPARE(sprints.size(), 2);
    QCOMPARE(sprints[0].toObject().value("state").toString(), QStringLiteral("closed"));
    QCOMPARE(sprints[0].toObject().value("committed").toInteger(), 6);
    QVERIFY(!sprints[0].toObject().contains("goal"));
    QCOMPARE(sprints[1].toObject().value("goal").toString(), QStringLiteral(" "));
    for (int i = 0; i < statuses.size(); ++i) {
        // Finished stories stay in sprint 1 as its record, and the others move to the expected
        // target.
        const qint64 expected = statuses[i] == QLatin1String("done") ? 1 : carriedTo;
        QCOMPARE(serverFile(QStringLiteral("s%1").arg(i + 1)).value("story").toObject().value("sprint").toInteger(), expected);
    }
    const QStringList activity = serverActivity(4);
    QCOMPARE(activity.mid(0, 3), (QStringList{"planned Sprint 1", "planned Later", "started Sprint 1 with 6 points"}));
    QCOMPARE(activity.last(), line);
}

void TestProjectEdits::sprintEditKeepsUnreadableEntries()
{
    // The state is a number where other sprints have a text, so the entry cannot be read as a
    // sprint. The release below with a number for its name is the same kind of case.
    const QJsonObject odd{{"number", 7}, {"name", "Imported"}, {"state", 3}};
    const QJsonObject release{{"name", "R0"}, {"state", "planned"}};
    const QJsonObject oddRelease{{"name", 5}};
    await(Backend::db().execute(
        Query(QStringLiteral("projects"))
            .update({{"facts", QJsonObject{{"sprints", QJsonArray{odd}}, {"releases", QJsonArray{release, oddRelease}}}}})
            .eq(QStringLiteral("id"), m_projectId)));
    reload();

    await(ProjectEdits::of(*m_model).planning().planSprint(QStringLiteral("Next"), QString(), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13")));
    // No release is called R1 yet, so the update adds one, with the state "planned" by default.
    await(ProjectEdits::of(*m_model).planning().updateRelease(QStringLiteral("R1"), std::nullopt, QStringLiteral("2026-06-01"), std::nullopt, std::nullopt));
    const QJsonObject facts = serverRows(QStringLiteral("projects"), QStringLiteral("facts"))[0][QLatin1String("facts")].toObject();
    const QJsonArray sprints = facts.value("sprints").toArray();
    QCOMPARE(sprints.size(), 2);
    // The unreadable sprint still counts for the numbering: after its 7 the new one gets 8, so the
    // two cannot share a number.
    QCOMPARE(sprints[0].toObject().value("number").toInteger(), 8);
    QCOMPARE(sprints[1].toObject(), odd);
    // Unreadable entries are kept unchanged but come after the readable ones, so R1 stands between
    // the two stored releases.
    QCOMPARE(facts.value("releases").toArray(),
             (QJsonArray{release, QJsonObject{{"name", "R1"}, {"date", "2026-06-01"}, {"state", "planned"}}, oddRelease}));

    // Here the whole value is a text and not a list, so there are no entries to carry over, and
    // planning a sprint must fail.
    m_model->changeFacts([](QJsonObject &facts) { facts.insert(QStringLiteral("sprints"), QStringLiteral("garbled")); });
    QVERIFY(TestSupport::failure<Writes::Failure>(ProjectEdits::of(*m_model).planning().planSprint(QStringLiteral("X"), {}, {}, {})));
}

void TestProjectEdits::releaseRenameAndDelete()
{
    QJsonObject named = storyMeta("ACM-1", 0);
    // The story spells the release "r1" while the release itself is created as "R1", so the steps
    // below depend on names being matched without regard to case.
    named.insert(QStringLiteral("release"), QStringLiteral("r1"));
    QJsonObject other = storyMeta("ACM-2", 0);
    other.insert(QStringLiteral("release"), QStringLiteral("R2"));
    insertFile("s1", std::nullopt, "ACM-1.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", named}});
    insertFile("s2", std::nullopt, "ACM-2.story", "file", {{"kind", "markdown"}, {"doc_role", "story"}, {"story", other}});
    insertVersion("s1", 1, "draft", "**Status:** Ready · **Release:** r1\n");
    reload();
    await(ProjectEdits::of(*m_model).planning().updateRelease(QStringLiteral("R1"), std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    // Started just before the rename, so the signals of the earlier calls do not count.
    QSignalSpy files(m_model.get(), &ProjectModel::filesChanged);
    // The old and new names differ only in case, so the stories already match and no file may
    // change. The call is still logged.
    await(ProjectEdits::of(*m_model).planning().updateRelease(QStringLiteral("r1"), QStringLiteral("R1"), std::nullopt, std::nullopt, std::nullopt));
    QCOMPARE(files.count(), 0);
    await(ProjectEdits::of(*m_model).planning().updateRelease(QStringLiteral("R1"), QStringLiteral(" Spring "), std::nullopt, QStringLiteral("released"), std::nullopt));
    QCOMPARE(serverFile("s1").value("story").toObject().value("release").toString(), QStringLiteral("Spring"));
    // A rename changes the field on the story's file row but not its text, which still says "r1"
    // even though it is a draft.
    QCOMPARE(serverVersions("s1")[0].value("content").toString(), QStringLiteral("**Status:** Ready · **Release:** r1\n"));

    // Removes the release and clears the field of the stories that named it, again without regard
    // to case. The story of R2 must keep its own.
    await(ProjectEdits::of(*m_model).planning().deleteRelease(QStringLiteral("SPRING")));
    QVERIFY(!serverFile("s1").value("story").toObject().contains("release"));
    QCOMPARE(serverFile("s2").value("story").toObject().value("release").toString(), QStringLiteral("R2"));
    const QJsonObject facts = serverRows(QStringLiteral("projects"), QStringLiteral("facts"))[0][QLatin1String("facts")].toObject();
    QCOMPARE(facts.value("releases").toArray(), QJsonArray());
    // The last line repeats the name as the caller wrote it, "SPRING", and not the stored
    // spelling.
    QCOMPARE(serverActivity(4), (QStringList{"updated the release R1", "updated the release R1", "marked Spring as released",
                                             "removed the release SPRING"}));
}

// Runs the tests with a core application, so no display is needed. The include after it brings in
// the meta-object code, which a class with Q_OBJECT declared in a source file needs.
QTEST_GUILESS_MAIN(TestProjectEdits)
#include "tst_project_edits.moc"
