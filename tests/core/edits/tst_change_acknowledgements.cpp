/*
 * Acknowledges changed stories against a live test server and checks the model's story and
 * activity as well as the server's rows. One project serves the whole run, and init() adds a story
 * row before each test, so a test loads its own model to see it. The tests then start
 * acknowledge(), sometimes look at or alter the model while its task is pending, and await the
 * outcome. Activity lines pile up in the shared project, so the checks compare against a count
 * taken at the start of the test.
 */
#include "core/edits/change_acknowledgements.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/story_project.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

using TestSupport::await;

// QTest keeps column values in a QVariant, so this function type must be declared as a metatype,
// at global scope and ahead of addColumn and QFETCH.
Q_DECLARE_METATYPE(std::function<void(TestSupport::StoryProject &, const QString &)>)

namespace {

// Both the inserted row and the base of the expected result, so a field added here is also checked
// for surviving the write.
const QJsonObject changed{{"key", "AC-1"},         {"status", "in_progress"}, {"owner", "omar"},
                          {"points", 3},           {"sprint", 2},             {"note", "Changed the rounding rule."},
                          {"epic", "Checkout"},    {"release", "1.1"},        {"type", "story"}};

// AC-1 repeats the key in the story above; change the two together.
const QString line = QStringLiteral("acknowledged the CR-14 change to AC-1");

// Removes the key instead of setting it to null, as QJsonObject's comparison tells the two apart.
QJsonObject withoutNote()
{
    QJsonObject story = changed;
    story.remove(QStringLiteral("note"));
    return story;
}

} // namespace

class TestChangeAcknowledgements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_project = std::make_unique<TestSupport::StoryProject>();
        QVERIFY(m_project->isReady());
    }

    void cleanupTestCase() { m_project.reset(); }

    void cleanup()
    {
        if (!m_project->server().isRunning())
            m_project->server().restart();
    }

    // Each test has a story of its own.
    void init()
    {
        // The counter grows before use, giving s1, s2 and so on. Stories of earlier tests stay in
        // the project, so a repeated id would collide with them.
        m_story = QStringLiteral("s%1").arg(++m_stories);
        m_project->server().insertRows(QStringLiteral("files"), {m_project->storyFile(m_story, changed)});
    }

    // The note leaves the store before the write; the row keeps every other field.
    void clearsTheNoteThenLogs()
    {
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        const qsizetype logged = TestSupport::serverActivity(m_project->projectId(), 0).size();
        auto task = ProjectEdits::of(*model).acknowledgements().acknowledge(m_story);
        // Counted after the call but before the await: the note is already gone here, while the
        // activity line may appear only once the task has finished.
        const qsizetype shown = model->activity().size();
        QVERIFY(!model->files().value(m_story).story->note);
        await(std::move(task));
        QCOMPARE(model->activity().size(), shown + 1);

        QCOMPARE(m_project->serverStory(m_story), withoutNote());
        QCOMPARE(model->activity().first().text, line);
        QCOMPARE(model->activity().first().fileId, m_story);
        // Skips the lines that were there before. With 2 old lines, mid(2) must hold exactly this
        // one.
        QCOMPARE(TestSupport::serverActivity(m_project->projectId(), logged + 1).mid(logged), QStringList{line});
    }

    void failedWriteBringsTheNoteBack_data()
    {
        QTest::addColumn<std::function<void(TestSupport::StoryProject &, const QString &)>>("meanwhile");
        QTest::newRow("the row is gone: no row changed")
            << std::function([](TestSupport::StoryProject &project, const QString &story) {
                   project.server().exec(QStringLiteral("DELETE FROM files WHERE project_id = ? AND id = ?"),
                                         {project.projectId(), story});
               });
        QTest::newRow("no server") << std::function(
            [](TestSupport::StoryProject &project, const QString &) { project.server().stop(); });
    }

    void failedWriteBringsTheNoteBack()
    {
        QFETCH(std::function<void(TestSupport::StoryProject &, const QString &)>, meanwhile);
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        const qsizetype logged = TestSupport::serverActivity(m_project->projectId(), 0).size();
        const qsizetype shown = model->activity().size();
        // Runs after the load, so the model still holds a story whose write is bound to fail.
        meanwhile(*m_project, m_story);

        QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(*model).acknowledgements().acknowledge(m_story)));
        QCOMPARE(model->files().value(m_story).story->note, std::optional<QString>(changed["note"].toString()));
        QCOMPARE(model->activity().size(), shown);
        // The activity check below needs a server, so the restart can't be left to cleanup().
        if (!m_project->server().isRunning())
            m_project->server().restart();
        // Gives a stray log line time to arrive; an immediate count could miss it.
        QTest::qWait(100);
        QCOMPARE(TestSupport::serverActivity(m_project->projectId(), 0).size(), logged);
    }

    // A story changed while the write was out keeps the newer change.
    void failureKeepsANewerChange()
    {
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        m_project->server().exec(QStringLiteral("DELETE FROM files WHERE project_id = ? AND id = ?"),
                                 {m_project->projectId(), m_story});
        auto task = ProjectEdits::of(*model).acknowledgements().acknowledge(m_story);
        // Lands between the clearing of the note and the failure, so putting the old note back
        // regardless would overwrite "Newer."
        model->changeFiles({m_story}, [&](ProjectModel::Files &files) { files[m_story].story->note = QStringLiteral("Newer."); });
        QVERIFY(TestSupport::failure<std::exception>(std::move(task)));
        QCOMPARE(model->files().value(m_story).story->note, std::optional<QString>(QStringLiteral("Newer.")));
    }

    // A second click while the first acknowledgement runs writes and logs nothing.
    void secondClickWhileRunningDoesNothing()
    {
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        const qsizetype logged = TestSupport::serverActivity(m_project->projectId(), 0).size();
        auto &acknowledgements = ProjectEdits::of(*model).acknowledgements();
        auto first = acknowledgements.acknowledge(m_story);
        QVERIFY(acknowledgements.isRunning(m_story));
        // Awaited while the first task is still held, and must finish without an error although it
        // does nothing.
        await(acknowledgements.acknowledge(m_story));
        await(std::move(first));
        QVERIFY(!acknowledgements.isRunning(m_story));
        QTest::qWait(200);
        QCOMPARE(TestSupport::serverActivity(m_project->projectId(), logged + 1).mid(logged), QStringList{line});
    }

    void missingStoryIsLeftAlone()
    {
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        const ProjectModel::Files files = model->files();
        // An unknown id must complete normally, not throw, and leave the files equal to the copy
        // taken above.
        await(ProjectEdits::of(*model).acknowledgements().acknowledge(QStringLiteral("nowhere")));
        QCOMPARE(model->files(), files);
    }

private:
    std::unique_ptr<TestSupport::StoryProject> m_project;
    QString m_story;
    int m_stories = 0;
};



QTEST_MAIN(TestChangeAcknowledgements)
#include "tst_change_acknowledgements.moc"
