/*
 * Runs criteria drafting and the designCrState lookup against a local server with one shared
 * project. The draft tests lay version rows on the server, load a model from them, call draft()
 * and compare the model with rows read back past it. Since the project is shared, each test works
 * on a story id of its own. A test that changes the versions behind the model's back has to load
 * the model first, as a later load would already show the change.
 */
#include "core/backend/writes.h"
#include "core/edits/criteria_drafts.h"
#include "core/edits/project_edits.h"
#include "core/homes/design_rules.h"
#include "core/project/project_model.h"
#include "core/text/when.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/story_project.h"

#include <QJsonArray>
#include <QTest>

using TestSupport::await;

namespace {

// Ends inside the list with a newline, so drafted lines can be expected as a plain append with no
// blank line between.
const QString before = QStringLiteral("# AC-1 · Cart\n\n## Acceptance criteria\n\n- Totals add up.\n");

} // namespace

class TestCriteriaDrafts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_project = std::make_unique<TestSupport::StoryProject>();
        QVERIFY(m_project->isReady());
    }

    void cleanupTestCase() { m_project.reset(); }

    // Each test has a story of its own.
    void init()
    {
        // Qt Test runs init() before each data row too, so the number moves on per row: s1, s2 and
        // so on.
        m_story = QStringLiteral("s%1").arg(++m_stories);
        m_project->server().insertRows(QStringLiteral("files"),
                                       {m_project->storyFile(m_story, {{"key", "AC-1"}, {"status", "ready"}})});
    }

    void draftsIntoTheDraftOrANewOne_data()
    {
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<qint64>("written");
        // Both rows start with three versions. A draft v3 takes the lines in place and three
        // versions remain; an approved v3 is left as it is and the lines go into a new v4.
        QTest::newRow("into the draft v3") << QStringLiteral("draft") << qint64(3);
        QTest::newRow("after the approved v3") << QStringLiteral("approved") << qint64(4);
    }

    void draftsIntoTheDraftOrANewOne()
    {
        QFETCH(QString, lastStatus);
        QFETCH(qint64, written);
        insertVersions({"approved", "approved", lastStatus});
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        // The feed line awaited at the end comes over this channel. The join must be complete
        // before the draft is made, or the line could go out with nobody listening.
        model->listen();
        QTRY_VERIFY_WITH_TIMEOUT(model->joined(), 5000);

        await(ProjectEdits::of(*model).criteria().draft(m_story, {"Shows the saving.", "Works offline."}));

        const QString after = before + QStringLiteral("- Shows the saving.\n- Works offline.\n");
        const QList<Version> versions = model->versions().value(m_story);
        // Versions are numbered from 1 without gaps, so one value serves as both the count and the
        // last number.
        QCOMPARE(versions.size(), int(written));
        QCOMPARE(versions.last().v, written);
        QCOMPARE(versions.last().content, after);
        QVERIFY(versions.last().isDraft());
        const QJsonArray stored = serverVersions();
        QCOMPARE(stored.size(), int(written));
        QCOMPARE(stored.last()[QLatin1String("content")].toString(), after);
        // Only a new version gets its note, author and date checked. In the other row these fields
        // were first filled in by insertVersions().
        if (lastStatus == QLatin1String("approved")) {
            QCOMPARE(versions.last().note, QStringLiteral("Acceptance criteria drafted for ada."));
            QCOMPARE(versions.last().author, QStringLiteral("Vantoly"));
            QCOMPARE(versions.last().date, When::today());
            QCOMPARE(stored.last()[QLatin1String("author")].toString(), QStringLiteral("Vantoly"));
        }
        // The feed line is not put in by hand: it comes back on the channel.
        const QString line = QStringLiteral("drafted acceptance criteria for AC-1 (v%1 draft)").arg(written);
        // Waits for a line about this very story, because the shared project's feed may already
        // hold lines from earlier rows.
        QTRY_VERIFY_WITH_TIMEOUT(!model->activity().isEmpty() && model->activity().first().fileId == m_story, 5000);
        QCOMPARE(model->activity().first().text, line);
        QCOMPARE(model->activity().first().who, QStringLiteral("Vantoly"));
        QCOMPARE(model->activity().first().fileId, m_story);
    }

    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<QString>("meanwhile");
        // Both statements run after the model has loaded and take the project id and the story id,
        // in that order. The first approves the draft v1 that the lines would go into. The second
        // occupies v2, the number a new draft after an approved v1 would get.
        QTest::newRow("the draft approved meanwhile")
            << QStringLiteral("draft")
            << QStringLiteral("UPDATE file_versions SET status = 'approved' WHERE project_id = ? AND file_id = ?");
        QTest::newRow("the next number taken meanwhile")
            << QStringLiteral("approved")
            << QStringLiteral("INSERT INTO file_versions (project_id, file_id, v, status, content, note, author, date, created_at) "
                              "VALUES (?, ?, 2, 'draft', 'theirs', '', 'omar', '', '2026-03-01T00:00:00Z')");
    }

    void refusedWritesChangeNothing()
    {
        QFETCH(QString, lastStatus);
        QFETCH(QString, meanwhile);
        insertVersions({lastStatus});
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        // Taken before the server changes, so the later comparison shows that a refused draft
        // leaves the model as it was loaded.
        const ProjectModel::Versions shown = model->versions();
        m_project->server().exec(meanwhile, {m_project->projectId(), m_story});

        const auto refused = TestSupport::failure<Writes::Failure>(ProjectEdits::of(*model).criteria().draft(m_story, {"More."}));
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("The draft changed meanwhile; try again."));
        QCOMPARE(model->versions(), shown);
        // The first row is v1, the only version the model knew of; the v2 of the second case holds
        // another author's text.
        QVERIFY(!serverVersions().first()[QLatin1String("content")].toString().contains(QLatin1String("More.")));
        // A line written in spite of the refusal might arrive late, so it gets a moment. The feed
        // may also hold the v3 and v4 lines of the test before, so only v1 and v2, the numbers
        // these rows could have drafted, are looked for.
        QTest::qWait(100);
        for (const QString &line : TestSupport::serverActivity(m_project->projectId(), 0))
            QVERIFY2(!line.contains(QLatin1String("v1 draft")) && !line.contains(QLatin1String("v2 draft")), qPrintable(line));
    }

    // init() inserts the story's file row but no version, so there is no text to add to. The call
    // ends without an error and creates no first version.
    void storyWithoutVersionsIsLeftAlone()
    {
        auto model = m_project->load(m_project->ada(), QStringLiteral("ada"));
        await(ProjectEdits::of(*model).criteria().draft(m_story, {"More."}));
        QVERIFY(serverVersions().isEmpty());
        QVERIFY(!model->versions().contains(m_story));
    }

    void crState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");
        // A string comes back exactly as stored, with its spaces and capitals. A value of another
        // type, here 3 or null, and an absent key both give approved_now.
        QTest::newRow("pending") << R"({"crState":"pending"})" << "pending";
        QTest::newRow("any word as stored") << R"({"crState":" Approved "})" << " Approved ";
        QTest::newRow("a number") << R"({"crState":3})" << "approved_now";
        QTest::newRow("null") << R"({"crState":null})" << "approved_now";
        QTest::newRow("no key") << R"({})" << "approved_now";
    }

    void crState()
    {
        QFETCH(QString, state);
        QFETCH(QString, expected);
        m_project->server().exec(QStringLiteral("UPDATE projects SET state = ? WHERE id = ?"), {state, m_project->projectId()});
        QCOMPARE(await(Homes::designCrState(m_project->session().client(), m_project->projectId())), expected);
    }

    void crStateWithoutRowOrServer()
    {
        QCOMPARE(await(Homes::designCrState(m_project->session().client(), QStringLiteral("00000000-0000-0000-0000-000000000000"))),
                 QStringLiteral("approved_now"));
        // Stored as pending so that the answer without a server differs from the stored one;
        // otherwise approved_now could have come from either.
        m_project->server().exec(QStringLiteral("UPDATE projects SET state = ? WHERE id = ?"),
                                 {QStringLiteral(R"({"crState":"pending"})"), m_project->projectId()});
        m_project->server().stop();
        QCOMPARE(await(Homes::designCrState(m_project->session().client(), m_project->projectId())), QStringLiteral("approved_now"));
        // The other tests share this server, so it has to run again. Reading pending afterwards
        // shows that the fallback did not stick.
        m_project->server().restart();
        QCOMPARE(await(Homes::designCrState(m_project->session().client(), m_project->projectId())), QStringLiteral("pending"));
    }

private:
    // Numbers the versions from 1 in list order, so the last status belongs to the newest version.
    // They all carry the same text, which makes an added line easy to tell.
    void insertVersions(const QStringList &statuses)
    {
        QJsonArray rows;
        for (qsizetype i = 0; i < statuses.size(); ++i)
            rows.append(QJsonObject{{"project_id", m_project->projectId()}, {"file_id", m_story}, {"v", i + 1},
                                    {"status", statuses[i]}, {"content", before}, {"note", ""}, {"author", "ada"},
                                    {"date", "2026-03-01"}});
        m_project->server().insertRows(QStringLiteral("file_versions"), rows);
    }

    // Sorted by version number, which the callers rely on when they take first() as v1 and last()
    // as the newest.
    QJsonArray serverVersions() const
    {
        return await(m_project->session().client().execute(Hosted::Query(QStringLiteral("file_versions"))
                                                               .select(QStringLiteral("*"))
                                                               .eq(QStringLiteral("file_id"), m_story)
                                                               .order(QStringLiteral("v"))));
    }

    std::unique_ptr<TestSupport::StoryProject> m_project;
    QString m_story;
    int m_stories = 0;
};

QTEST_MAIN(TestCriteriaDrafts)
#include "tst_criteria_drafts.moc"
