/*
 * Checks the project-wide figures of the homes: document states, releases, sprints, backlog,
 * phases, lenses and needs. Apart from the lenses, each test fills a Store with files, stories,
 * facts or records and passes its model to the function under test, so the path is store, model,
 * result. Functions that depend on the date take the fixed day named today, which the sprint rows
 * place on 2026-03-10, and so give the same results on every run. Many tests change the store step
 * by step and ask again, so the order of the lines within them matters.
 */
#include "core/homes/documents.h"
#include "core/homes/lenses.h"
#include "core/homes/lifecycle.h"
#include "core/homes/needs.h"
#include "core/homes/phases.h"
#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"

#include "../../support/home_store.h"

#include <QJsonArray>
#include <QTest>

using namespace Homes;
using namespace TestSupport::HomeStore;

namespace {

// draft and approved rely on the default text of V, which has to be more than whitespace: the row
// "two drafts" expects the state draft and not empty. blank differs from draft in its text alone.
const V draft{QStringLiteral("draft")};
const V blank{QStringLiteral("draft"), QStringLiteral(" \n\t ")};
const V approved{QStringLiteral("approved")};

// Keeps the order of the rows, so comparing the keys checks the sorting as well as the selection.
QStringList keysOf(const QList<StoryRow> &rows)
{
    QStringList keys;
    for (const StoryRow &row : rows)
        keys.append(row.meta.key);
    return keys;
}

} // namespace

// A slot here must not take the name of a function it calls, such as phases or needs. Inside the
// class the member would hide the function in the namespace, and the unqualified calls would no
// longer reach it.
class TestHomeData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentState_data()
    {
        QTest::addColumn<QList<V>>("versions");
        QTest::addColumn<DocState>("state");
        QTest::addColumn<qint64>("current"); // 0: none

        QTest::newRow("no versions") << QList<V>{} << DocState::empty << qint64(0);
        // The newest version decides: it is blank, so the document counts as empty although v1 has
        // text. The current version is still v1, since nothing is final and the first draft stands
        // in.
        QTest::newRow("blank draft on a draft") << QList<V>{draft, blank} << DocState::empty << qint64(1);
        QTest::newRow("two drafts") << QList<V>{draft, draft} << DocState::draft << qint64(1);
        // Among final versions the newest is current, hence v2.
        QTest::newRow("approved twice") << QList<V>{approved, approved} << DocState::approved << qint64(2);
        QTest::newRow("approved, then a draft") << QList<V>{approved, draft} << DocState::revising << qint64(1);
        QTest::newRow("draft, then approved") << QList<V>{draft, approved} << DocState::approved << qint64(2);
        // Any status other than the exact word "draft" is final, so v2 with "Draft" becomes the
        // current version.
        QTest::newRow("a capital D is no draft")
            << QList<V>{approved, V{QStringLiteral("Draft")}} << DocState::approved << qint64(2);
        // A blank draft on top of a final version means revising and not empty, unlike the blank
        // draft on a draft above.
        QTest::newRow("archived counts as final")
            << QList<V>{V{QStringLiteral("archived")}, blank} << DocState::revising << qint64(1);
    }

    void documentState()
    {
        QFETCH(QList<V>, versions);
        QFETCH(DocState, state);
        QFETCH(qint64, current);
        Store store;
        store.file(QStringLiteral("f"), QStringLiteral("PRD.md"), QStringLiteral("prd"), QStringLiteral("markdown"), versions);
        QCOMPARE(docState(*store.model, QStringLiteral("f")), state);
        // The qualifier is needed because QFETCH has declared a local variable called current,
        // which hides the function.
        const std::optional<Version> found = Homes::current(*store.model, QStringLiteral("f"));
        QCOMPARE(found ? found->v : 0, current);
        // An id that is not in the project reads as an empty document, so callers need not look
        // the file up first.
        QCOMPARE(docState(*store.model, QStringLiteral("nothing")), DocState::empty);
    }

    void documentOfRole()
    {
        Store store;
        // The fixed id wins when it is markdown, whatever its role.
        store.file(QStringLiteral("arch"), QStringLiteral("Notes.md"), QStringLiteral("notes"))
            .file(QStringLiteral("a2"), QStringLiteral("Alpha.md"), QStringLiteral("architecture"));
        // Both other rules would choose a2: it has the role, and Alpha.md sorts before Notes.md.
        // Only the fixed id can lead to arch.
        QCOMPARE(doc(*store.model, QStringLiteral("architecture"))->id, QStringLiteral("arch"));
        // A fixed id that is neither markdown nor of the role falls back to the search,
        // which skips stories and other kinds and takes the first name.
        store.file(QStringLiteral("arch"), QStringLiteral("Diagram.png"), std::nullopt, QStringLiteral("image"))
            .file(QStringLiteral("a1"), QStringLiteral("Beta.md"), QStringLiteral("architecture"))
            .file(QStringLiteral("a0"), QStringLiteral("Aardvark.csv"), QStringLiteral("architecture"), QStringLiteral("csv"));
        // Aardvark.csv sorts first but is no markdown. Of the two left, Alpha.md comes before
        // Beta.md although its id a2 comes after a1, so the name decides and not the id.
        QCOMPARE(doc(*store.model, QStringLiteral("architecture"))->id, QStringLiteral("a2"));
        QVERIFY(!doc(*store.model, QStringLiteral("brief")));
        store.story({QStringLiteral("K-1")});
        // Gives the story the role directly in the model. The lookup for "brief" found nothing
        // before, and it must still find nothing now that a story carries that role.
        store.model->changeFiles({QStringLiteral("k-1")}, [](ProjectModel::Files &files) {
            files[QStringLiteral("k-1")].docRole = QStringLiteral("brief");
        });
        QVERIFY(!doc(*store.model, QStringLiteral("brief")));
    }

    void livingDocumentsAndLabels()
    {
        Store store;
        // The kind sorts before the name: Brief.md precedes Alpha.md because the brief comes
        // before the requirements, and within one kind Alpha precedes Zeta. The decisions file and
        // the image with the ux role are left out.
        store.file(QStringLiteral("z"), QStringLiteral("Zeta.md"), QStringLiteral("prd"))
            .file(QStringLiteral("b"), QStringLiteral("Brief.md"), QStringLiteral("brief"))
            .file(QStringLiteral("a"), QStringLiteral("Alpha.md"), QStringLiteral("prd"))
            .file(QStringLiteral("d"), QStringLiteral("Decisions.md"), QStringLiteral("decisions"))
            .file(QStringLiteral("u"), QStringLiteral("Flows.png"), QStringLiteral("ux"), QStringLiteral("image"));
        QStringList ids;
        for (const FileRow &file : livingDocs(*store.model))
            ids.append(file.id);
        QCOMPARE(ids, (QStringList{"b", "a", "z"}));
        QCOMPARE(docLabel(QStringLiteral("story")), QStringLiteral("Story"));
        QCOMPARE(docLabel(QStringLiteral("prd")), QStringLiteral("Product requirements"));
        // A role without a label gives an empty optional and not the raw word, so a caller has to
        // provide its own fallback.
        QVERIFY(!docLabel(QStringLiteral("notes")));
        QVERIFY(!boardFileId(*store.model));
        // The board whose name sorts first is added last, so a pick by order of adding would give
        // board2.
        store.file(QStringLiteral("board2"), QStringLiteral("B.board"), std::nullopt, QStringLiteral("board"))
            .file(QStringLiteral("board1"), QStringLiteral("A.board"), std::nullopt, QStringLiteral("board"));
        QCOMPARE(boardFileId(*store.model), QStringLiteral("board1"));
    }

    void releaseLifecycle()
    {
        Store store;
        // A project without releases or sprints equals a default-constructed Lifecycle, so the
        // defaults of its fields are part of the rule.
        QCOMPARE(lifecycle(*store.model, today), Lifecycle{});
        // An empty date leaves the key out of the object, so the release is undated and does not
        // carry an empty text as its date.
        const auto release = [](const char *name, const char *date, const char *state) {
            QJsonObject object{{"name", name}, {"state", state}};
            if (*date)
                object.insert(QStringLiteral("date"), date);
            return object;
        };
        // The releases are listed out of order on purpose. Those still to come sort by date upward
        // and the shipped ones downward, with the undated last in both lists. "Released" with a
        // capital is not the state "released", so RC counts as still to come.
        store.fact(QStringLiteral("releases"),
                   QJsonArray{release("1.0", "2025-03-01", "released"), release("2.0", "2025-06-01", "planned"),
                              release("Beta", "", "planned"), release("1.1", "2025-05-01", "released"),
                              release("0.9", "", "released"), release("RC", "2025-07-01", "Released")});
        const Lifecycle life = lifecycle(*store.model, today);
        QVERIFY(life.isLive);
        QVERIFY(!life.usesSprints);
        // The planned day of 2.0 lies before today, yet it stays the next release: the state
        // decides whether a release is out, not its date.
        QCOMPARE(life.next->record.name, QStringLiteral("2.0"));
        QStringList later;
        for (const ReleaseRow &row : life.later)
            later.append(row.record.name);
        QCOMPARE(later, (QStringList{"RC", "Beta"}));
        QStringList shipped;
        for (const ReleaseRow &row : life.shipped)
            shipped.append(row.record.name);
        QCOMPARE(shipped, (QStringList{"1.1", "1.0", "0.9"}));
        // The running sprint alone counts as using sprints.
        store.sprint(1, 10, 2);
        QVERIFY(lifecycle(*store.model, today).usesSprints);
    }

    void sprintFigures_data()
    {
        QTest::addColumn<QList<S>>("stories");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("pct");
        QTest::addColumn<QStringList>("blocked");
        QTest::addColumn<QStringList>("inReview");

        // Sprint 4 is the default because sprintFigures runs that sprint; a story given another
        // number lies outside it.
        const auto s = [](const char *key, const char *status, qint64 points, qint64 sprint = 4) {
            return S{QString::fromLatin1(key), QString::fromLatin1(status), points, sprint};
        };
        // The total is at least 1, even with no stories or with 0 points throughout, so the
        // percent can be worked out without dividing by zero.
        QTest::newRow("no stories") << QList<S>{} << qint64(1) << qint64(0) << qint64(0) << QStringList() << QStringList();
        // 1 of 3 is 33.3 and rounds down to 33, and the next row's 2 of 3 is 66.7 and rounds up to
        // 67. Points are what counts, not the number of stories.
        QTest::newRow("1 of 3") << QList<S>{s("K-1", "done", 1), s("K-2", "ready", 2)} << qint64(3) << qint64(1)
                                << qint64(33) << QStringList() << QStringList();
        QTest::newRow("2 of 3") << QList<S>{s("K-1", "done", 2), s("K-2", "ready", 1)} << qint64(3) << qint64(2)
                                << qint64(67) << QStringList() << QStringList();
        QTest::newRow("1 of 8 rounds 12.5 up")
            << QList<S>{s("K-1", "done", 1), s("K-2", "blocked", 4), s("K-3", "in_review", 3), s("K-4", "Done", 0)}
            << qint64(8) << qint64(1) << qint64(13) << QStringList{"K-2"} << QStringList{"K-3"};
        // The blocked story of sprint 3 and the ready one in the backlog add neither points nor
        // keys, which leaves 2 of 2 points and 100 %.
        QTest::newRow("other sprints stay out")
            << QList<S>{s("K-1", "done", 2), s("K-2", "blocked", 5, 3), s("K-3", "ready", 2, 0)} << qint64(2)
            << qint64(2) << qint64(100) << QStringList() << QStringList();
        // K-1 is done but worth 0 points, so progress stays at 0 %. The sprint does not fall back
        // to counting stories as the backlog does.
        QTest::newRow("all points 0") << QList<S>{s("K-1", "done", 0), s("K-2", "ready", 0)} << qint64(1) << qint64(0)
                                      << qint64(0) << QStringList() << QStringList();
    }

    void sprintFigures()
    {
        QFETCH(QList<S>, stories);
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(qint64, pct);
        QFETCH(QStringList, blocked);
        QFETCH(QStringList, inReview);
        Store store;
        store.sprint(4, 10, 2);
        for (const S &s : stories)
            store.story(s);
        const SprintStats stats = sprintStats(*store.model, today);
        QCOMPARE(stats.total, total);
        QCOMPARE(stats.done, done);
        QCOMPARE(stats.pct, pct);
        QCOMPARE(keysOf(stats.blocked), blocked);
        QCOMPARE(keysOf(stats.inReview), inReview);
        // The overload that takes ready-made stories must agree with the one that collects them
        // itself, or two parts of a home could show different figures for the same sprint.
        QCOMPARE(sprintStats(*store.model, Planning::stories(store.model->files(), store.model->versions()), today), stats);
        // A sprint has a pace as soon as it holds a story, even if the points are all 0. Without
        // stories there is nothing to measure.
        QCOMPARE(sprintPace(*store.model, today).has_value(), !stories.isEmpty());
    }

    void sprintDays_data()
    {
        QTest::addColumn<qint64>("labels");
        QTest::addColumn<QString>("start"); // empty: none
        QTest::addColumn<QString>("end");   // empty: none
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("daysLeft");
        QTest::addColumn<qint64>("sprintDay");

        // The day number is the distance from the start, so the first day is 0: March 1 to March
        // 10 gives 9. The end lies one day back, and the days left stop at 0 and do not go to -1.
        QTest::newRow("ends yesterday") << qint64(10) << "2026-03-01" << "2026-03-09" << qint64(0) << qint64(0) << qint64(9);
        QTest::newRow("ends today") << qint64(10) << "2026-03-05" << "2026-03-10" << qint64(0) << qint64(0) << qint64(5);
        QTest::newRow("ends tomorrow") << qint64(10) << "2026-03-05" << "2026-03-11" << qint64(0) << qint64(1) << qint64(5);
        // An end that cannot be read as a date gives 0 days left. It does not fall back to the
        // labels, which would give 10 - 1 - 0 = 9.
        QTest::newRow("end is no day") << qint64(10) << "2026-03-05" << "soon" << qint64(0) << qint64(0) << qint64(5);
        // Without an end the last label is the end: 10 labels have the indexes 0 to 9, and 9 - 3
        // leaves 6. Without a start the stored day is used as it is.
        QTest::newRow("no end: labels less stored") << qint64(10) << "" << "" << qint64(3) << qint64(6) << qint64(3);
        // A start that is still ahead gives day 0, not a negative number.
        QTest::newRow("starts in the future") << qint64(10) << "2026-03-20" << "" << qint64(0) << qint64(9) << qint64(0);
        // The 20 days that have passed are capped at the last index, 9. The days left still come
        // from the stored day, 9 - 0 = 9, and not from the start date.
        QTest::newRow("started 20 days ago") << qint64(10) << "2026-02-18" << "" << qint64(0) << qint64(9) << qint64(9);
        // The cap applies to days counted from a start, not to the stored number, so 14 stays 14.
        // The days left would be 9 - 14 and stop at 0.
        QTest::newRow("no start: stored, uncapped") << qint64(10) << "" << "" << qint64(14) << qint64(0) << qint64(14);
        // With no labels there is no last index to cap at, so both figures are 0 although the
        // start is 9 days back.
        QTest::newRow("no labels") << qint64(0) << "2026-03-01" << "" << qint64(0) << qint64(0) << qint64(0);
    }

    void sprintDays()
    {
        QFETCH(qint64, labels);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(qint64, stored);
        QFETCH(qint64, daysLeft);
        QFETCH(qint64, sprintDay);
        ActiveSprint active;
        active.number = 1;
        active.name = QStringLiteral("Sprint 1");
        for (qint64 i = 0; i < labels; ++i)
            active.days.append(QStringLiteral("d%1").arg(i));
        active.today = stored;
        // Start and end are set when the row has a text and otherwise stay unset. A missing date
        // and an unreadable one such as "soon" follow different rules, so an empty text must not
        // get in here.
        if (!start.isEmpty())
            active.start = start;
        if (!end.isEmpty())
            active.end = end;
        Store store;
        store.fact(QStringLiteral("sprint"), active.toJson());
        QCOMPARE(sprintStats(*store.model, today).daysLeft, daysLeft);
        QCOMPARE(sprintToday(*store.model, today), sprintDay);
    }

    void noRunningSprint()
    {
        Store store;
        // Without a running sprint the figures cover the backlog: K-1 with sprint 0 is in, and
        // K-2, planned for sprint 3, is not.
        store.story({QStringLiteral("K-1"), QStringLiteral("done"), 2, 0})
            .story({QStringLiteral("K-2"), QStringLiteral("ready"), 2, 3});
        const SprintStats stats = sprintStats(*store.model, today);
        QCOMPARE(keysOf(stats.stories), QStringList{"K-1"});
        QCOMPARE(sprintStats(*store.model, Planning::stories(store.model->files(), store.model->versions()), today), stats);
        QCOMPARE(stats.daysLeft, 0);
        QCOMPARE(sprintToday(*store.model, today), 0);
        // The backlog has a story and even finished points, but a pace needs a sprint with days to
        // compare them against.
        QVERIFY(!sprintPace(*store.model, today));
        // An unreadable fact is no sprint.
        store.fact(QStringLiteral("sprint"), QStringLiteral("Sprint 4"));
        QVERIFY(!runningSprint(*store.model));
    }

    // Ten day labels, day 5: 5 of 9 is 55.6, so 56 % of the time has gone.
    void sprintPaceStatus_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QString>("status");
        // The limits lie 10 and 25 below the expected 56. 46 is exactly 10 behind and still on
        // track, 45 and 31 are 11 and 25 behind and at risk, and 30 is 26 behind.
        QTest::newRow("46") << qint64(46) << "on_track";
        QTest::newRow("45") << qint64(45) << "at_risk";
        QTest::newRow("31") << qint64(31) << "at_risk";
        QTest::newRow("30") << qint64(30) << "behind";
    }

    void sprintPaceStatus()
    {
        QFETCH(qint64, done);
        QFETCH(QString, status);
        Store store;
        // The two stories always add up to 100 points, so the points done equal the percent done
        // and the rows can state either.
        store.sprint(2, 10, 5)
            .story({QStringLiteral("K-1"), QStringLiteral("done"), done, 2})
            .story({QStringLiteral("K-2"), QStringLiteral("ready"), 100 - done, 2});
        const std::optional<SprintPace> pace = sprintPace(*store.model, today);
        QVERIFY(pace);
        QCOMPARE(pace->expected, 56);
        QCOMPARE(pace->actual, done);
        QCOMPARE(pace->status, status);
    }

    void sprintPaceOfShortSprints()
    {
        // The expected share is the day divided by the labels less one. Two labels on day 1 give 1
        // / 1, or 100 %, while 0 or 1 label leaves no positive divisor and the expectation is 0. A
        // pace still exists in these cases.
        for (const qint64 labels : {0, 1, 2}) {
            Store store;
            store.sprint(1, labels, 1).story({QStringLiteral("K-1"), QStringLiteral("ready"), 1, 1});
            QCOMPARE(sprintPace(*store.model, today)->expected, labels == 2 ? 100 : 0);
        }
    }

    void sprintRowFigures()
    {
        // The two counts stay optional, because a closed sprint without a completed count follows
        // another rule than one with a count of 0 would.
        const auto sprint = [](qint64 number, const char *state, std::optional<qint64> committed,
                               std::optional<qint64> completed) {
            SprintRecord record{number, QStringLiteral("Sprint %1").arg(number)};
            record.state = QString::fromLatin1(state);
            record.committed = committed;
            record.completed = completed;
            return record.toJson();
        };
        Store store;
        // The records are stored as 3, 1, 2, 4 while the rows come back by number, so rows[0] is
        // sprint 1 and rows[3] is sprint 4.
        store.fact(QStringLiteral("sprints"), QJsonArray{sprint(3, "closed", 20, std::nullopt), sprint(1, "closed", 20, 25),
                                                         sprint(2, "planned", 40, 40), sprint(4, "Closed", 9, 9)})
            .story({QStringLiteral("K-1"), QStringLiteral("done"), 5, 3})
            .story({QStringLiteral("K-2"), QStringLiteral("ready"), 0, 2})
            .story({QStringLiteral("K-3"), QStringLiteral("done"), 2, 4})
            .story({QStringLiteral("K-4"), QStringLiteral("ready"), 6, 4});
        // Each row takes its figures either from the recorded counts or from its stories. Unlike
        // sprintStats, a sprint without points reports 0 points here and not 1. For sprint 4 the
        // recorded 9 and 9 are ignored: its stories give 2 + 6 = 8 points with 2 done, or 25 %.
        const QList<SprintRowStats> rows = sprintRows(*store.model);
        QCOMPARE(rows.size(), 4);
        // Closed with both counts: the counts, and nothing caps the percent.
        QCOMPARE((QList<qint64>{rows[0].record.number, rows[0].points, rows[0].donePoints, rows[0].pct}),
                 (QList<qint64>{1, 20, 25, 125}));
        // Planned: its stories, whatever it recorded; no points give 0 %.
        QCOMPARE((QList<qint64>{rows[1].points, rows[1].donePoints, rows[1].pct}), (QList<qint64>{0, 0, 0}));
        // Closed without a completed count: done points from the stories.
        QCOMPARE((QList<qint64>{rows[2].points, rows[2].donePoints, rows[2].pct}), (QList<qint64>{20, 5, 25}));
        // "Closed" is not closed.
        QCOMPARE((QList<qint64>{rows[3].points, rows[3].donePoints, rows[3].pct}), (QList<qint64>{8, 2, 25}));
    }

    void backlog()
    {
        Store store;
        store.epic(QStringLiteral("K-E1"));
        // The numbers are stories, epics, points, points done and percent. The epic is counted
        // apart from the stories, and with no stories the percent is 0.
        QCOMPARE(backlogProgress(*store.model), (BacklogProgress{0, 1, 0, 0, 0}));
        store.story({QStringLiteral("K-1"), QStringLiteral("done")})
            .story({QStringLiteral("K-2"), QStringLiteral("done")})
            .story({QStringLiteral("K-3"), QStringLiteral("ready")});
        // No points: by story count, 2 of 3.
        QCOMPARE(backlogProgress(*store.model), (BacklogProgress{3, 1, 0, 0, 67}));
        // One story with points switches the whole measure to points. Two of four stories are
        // done, but they are worth nothing beside the 8 open points, so 67 % falls to 0 %.
        store.story({QStringLiteral("K-4"), QStringLiteral("ready"), 8});
        QCOMPARE(backlogProgress(*store.model), (BacklogProgress{4, 1, 8, 0, 0}));
    }

    void phasesOfANewProject()
    {
        Store store;
        // The six phases are listed even when nothing has begun, and in this order. Other tests
        // rely on it when they read Build as index 3, Test as index 4 and Release as the last.
        const QList<HomePhase> all = phases(*store.model, today);
        const QList<HomePhase> expected{
            {QStringLiteral("Idea"), PhaseState::next, {"No research yet", "Brief not started"}, {}},
            {QStringLiteral("Specs"), PhaseState::next, {"PRD not started"}, {}},
            {QStringLiteral("Design"), PhaseState::next, {}, {}},
            {QStringLiteral("Build"), PhaseState::next, {}, {}},
            {QStringLiteral("Test"), PhaseState::next, {"0 in review", "0 verified"}, {}},
            {QStringLiteral("Release"), PhaseState::next, {"Not planned"}, {}},
        };
        QCOMPARE(all, expected);
        // With no phase under way the first one that is not done is current. For a new project
        // that is Idea; in the row with approved brief, PRD and UX it is Build.
        QCOMPARE(currentPhase(*store.model, today).label, QStringLiteral("Idea"));
    }

    void documentPhases_data()
    {
        QTest::addColumn<QList<V>>("brief"); // a missing document: no versions and named "-"
        QTest::addColumn<QList<V>>("prd");
        QTest::addColumn<QList<V>>("ux");
        QTest::addColumn<QList<V>>("arch");
        QTest::addColumn<bool>("research");
        QTest::addColumn<QList<HomePhase>>("expected"); // Idea, Specs, Design
        QTest::addColumn<QString>("current");

        const QList<V> none{};
        // Research alone puts Idea under way, although the brief, the document that would complete
        // the phase, has not been started.
        QTest::newRow("research but no brief")
            << none << none << none << none << true
            << QList<HomePhase>{{"Idea", PhaseState::current, {"Research v1", "Brief not started"}, {}},
                                {"Specs", PhaseState::next, {"PRD not started"}, {}},
                                {"Design", PhaseState::next, {}, {}}}
            << "Idea";
        // The PRD line names the newest final version and the draft on top of it: two approved
        // versions and a draft read as v2 and v3. A phase being revised is under way, so Specs is
        // current.
        QTest::newRow("approved brief, PRD revising")
            << QList<V>{approved} << QList<V>{approved, approved, draft} << none << none << false
            << QList<HomePhase>{{"Idea", PhaseState::done, {"No research yet", "Brief v1"}, "brief"},
                                {"Specs", PhaseState::revising, {"PRD v2 \u2192 v3 draft"}, "prd"},
                                {"Design", PhaseState::next, {}, {}}}
            << "Specs";
        // Design is judged by the documents that exist. There is no architecture file at all, so
        // an approved UX is enough to finish the phase.
        QTest::newRow("approved PRD, approved UX only")
            << QList<V>{approved} << QList<V>{approved} << QList<V>{approved} << none << false
            << QList<HomePhase>{{"Idea", PhaseState::done, {"No research yet", "Brief v1"}, "brief"},
                                {"Specs", PhaseState::done, {"PRD v1", "Approved"}, "prd"},
                                {"Design", PhaseState::done, {"UX v1"}, "ux"}}
            << "Build";
        // A drafted architecture keeps Design open although the UX is approved. In this row and
        // the next two the phase opens arch, whichever of its documents is being worked on; ux is
        // opened when there is no architecture.
        QTest::newRow("approved UX, drafted architecture")
            << none << none << QList<V>{approved} << QList<V>{draft} << false
            << QList<HomePhase>{{"Idea", PhaseState::next, {"No research yet", "Brief not started"}, {}},
                                {"Specs", PhaseState::next, {"PRD not started"}, {}},
                                {"Design", PhaseState::current, {"UX v1", "Arch v1 draft"}, "arch"}}
            << "Design";
        // Nothing is unfinished apart from the draft on an approved UX, so the phase is revising
        // and not current.
        QTest::newRow("UX revising, architecture approved")
            << none << none << QList<V>{approved, draft} << QList<V>{approved} << false
            << QList<HomePhase>{{"Idea", PhaseState::next, {"No research yet", "Brief not started"}, {}},
                                {"Specs", PhaseState::next, {"PRD not started"}, {}},
                                {"Design", PhaseState::revising, {"UX v1 \u2192 v2 draft", "Arch v1"}, "arch"}}
            << "Design";
        // Here the architecture file exists but is blank. Unlike a missing file it gets its own
        // line, "Arch empty", and it outweighs the revision of the UX, so Design is current
        // instead of revising.
        QTest::newRow("UX revising, architecture empty")
            << none << none << QList<V>{approved, draft} << QList<V>{blank} << false
            << QList<HomePhase>{{"Idea", PhaseState::next, {"No research yet", "Brief not started"}, {}},
                                {"Specs", PhaseState::next, {"PRD not started"}, {}},
                                {"Design", PhaseState::current, {"UX v1 \u2192 v2 draft", "Arch empty"}, "arch"}}
            << "Design";
    }

    void documentPhases()
    {
        QFETCH(QList<V>, brief);
        QFETCH(QList<V>, prd);
        QFETCH(QList<V>, ux);
        QFETCH(QList<V>, arch);
        QFETCH(bool, research);
        QFETCH(QList<HomePhase>, expected);
        QFETCH(QString, current);
        Store store;
        // A document with an empty version list is not added at all. This keeps "no such file"
        // apart from a file whose one version is blank, which the phases treat differently.
        const auto add = [&](const char *id, const char *role, const QList<V> &versions) {
            if (!versions.isEmpty())
                store.file(QString::fromLatin1(id), QString::fromLatin1(id) + QStringLiteral(".md"), QString::fromLatin1(role),
                           QStringLiteral("markdown"), versions);
        };
        add("brief", "brief", brief);
        add("prd", "prd", prd);
        add("ux", "ux", ux);
        add("arch", "architecture", arch);
        if (research)
            store.file(QStringLiteral("research"), QStringLiteral("Research.md"), QStringLiteral("research"));
        // The columns cover the three phases that depend on documents. The other three depend on
        // stories, sprints and releases, which have tests of their own.
        QCOMPARE(phases(*store.model, today).first(3), expected);
        QCOMPARE(currentPhase(*store.model, today).label, current);
    }

    void buildAndTestPhases()
    {
        Store store;
        // K-1 has no sprint, and none is running, so Build describes the backlog. With no board
        // file it also opens "backlog".
        store.story({QStringLiteral("K-1"), QStringLiteral("in_progress")});
        QList<HomePhase> all = phases(*store.model, today);
        QCOMPARE(all[3], (HomePhase{"Build", PhaseState::current, {"Backlog \u00b7 0% done", "1 story"}, "backlog"}));
        // A second story switches the wording to the plural, and the epic adds its part to the
        // line. K-2 is placed in sprint 5 now so that the sprint started further down already
        // holds a finished story.
        store.epic(QStringLiteral("K-E1")).story({QStringLiteral("K-2"), QStringLiteral("done"), 0, 5});
        QCOMPARE(phases(*store.model, today)[3].lines.last(), QStringLiteral("2 stories in 1 epic"));

        // No sprint runs: every story in review counts, in a sprint or not.
        store.story({QStringLiteral("K-3"), QStringLiteral("in_review"), 0, 7});
        all = phases(*store.model, today);
        QCOMPARE(all[4], (HomePhase{"Test", PhaseState::started, {"1 in review", "1 verified"}, "k-3"}));

        // A running sprint with none in review also counts them all; with one, only its own.
        store.sprint(5, 10, 2);
        all = phases(*store.model, today);
        QCOMPARE(all[3], (HomePhase{"Build", PhaseState::current, {"Sprint 5 \u00b7 0%", "0 in progress"}, "backlog"}));
        QCOMPARE(all[4].lines.first(), QStringLiteral("1 in review"));
        // Three stories are now in review, but K-4 belongs to the running sprint 5, so it alone is
        // counted. K-3 in sprint 7 and K-5 in sprint 6 drop out. The board file added here
        // replaces "backlog" as what Build opens.
        store.story({QStringLiteral("K-4"), QStringLiteral("in_review"), 0, 5})
            .story({QStringLiteral("K-5"), QStringLiteral("in_review"), 0, 6})
            .file(QStringLiteral("board"), QStringLiteral("Sprint board.board"), std::nullopt, QStringLiteral("board"));
        all = phases(*store.model, today);
        QCOMPARE(all[4].lines.first(), QStringLiteral("1 in review"));
        QCOMPARE(all[3].open, QStringLiteral("board"));
    }

    void buildPhaseWithAnIdleSprint()
    {
        Store store;
        // One story in the running sprint puts Build under way even before work on it begins.
        store.sprint(2, 10, 1).story({QStringLiteral("K-1"), QStringLiteral("ready"), 3, 2});
        QCOMPARE(phases(*store.model, today)[3].state, PhaseState::current);
        Store idle;
        // The same sprint and story, but the story lies in the backlog. The sprint is then empty
        // and Build stays next, while its line still names the sprint.
        idle.sprint(2, 10, 1).story({QStringLiteral("K-1"), QStringLiteral("ready"), 3, 0});
        QCOMPARE(phases(*idle.model, today)[3],
                 (HomePhase{"Build", PhaseState::next, {"Sprint 2 \u00b7 0%", "0 in progress"}, "backlog"}));
        // A sprint's name reads as written, "%1" in it too.
        QJsonObject named = idle.model->facts().value(QStringLiteral("sprint")).toObject();
        // With chained QString::arg calls a marker inside the name would be filled by the next
        // value: "%1 · %2%" with this name and then 0 would read "Q0 push · %2%".
        named.insert(QStringLiteral("name"), QStringLiteral("Q%1 push"));
        idle.fact(QStringLiteral("sprint"), named);
        QCOMPARE(phases(*idle.model, today)[3].lines.first(), QStringLiteral("Q%1 push \u00b7 0%"));
    }

    void releasePhase_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Beta") << "Public Beta" << "Mar 20" << 0 << QStringList{"Mar 20"};
        // The release word may stand anywhere in the title. The second line counts the ticked
        // items, 2 of the 5 that the test creates.
        QTest::newRow("TestFlight within a title") << "First TestFlight build" << "Apr 2" << 5
                                                   << QStringList{"Apr 2", "2/5 checks"};
        // A milestone whose title has no release word is no release, so its date is not shown and
        // the phase reads as not planned.
        QTest::newRow("no release word") << "Design review" << "Mar 20" << 0 << QStringList{"Not planned"};
        // An empty label adds no line, so the checks come first and no blank entry appears.
        QTest::newRow("empty label") << "Launch" << "" << 5 << QStringList{"2/5 checks"};
    }

    void releasePhase()
    {
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(int, checks);
        QFETCH(QStringList, lines);
        Store store;
        store.fact(QStringLiteral("nextMilestone"), QJsonObject{{"title", title}, {"date", "2026-03-20"}, {"label", label}});
        // The first two items are ticked and the rest are open, so 5 checks give "2/5 checks".
        // With 0 checks nothing is recorded, and the phase shows no count.
        for (int i = 0; i < checks; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            store.record(QStringLiteral("checklist"), id, ChecklistItem{id, QStringLiteral("Check"), i < 2, {}}.toJson());
        }
        QCOMPARE(phases(*store.model, today).last().lines, lines);
    }

    // Idea done, Specs current, Design next, Build current, Test started: the last current.
    void currentPhaseIsTheLastUnderWay()
    {
        Store store;
        store.file(QStringLiteral("brief"), QStringLiteral("Brief.md"), QStringLiteral("brief"), QStringLiteral("markdown"), {approved})
            .file(QStringLiteral("prd"), QStringLiteral("PRD.md"), QStringLiteral("prd"), QStringLiteral("markdown"), {draft})
            .story({QStringLiteral("K-1"), QStringLiteral("in_review")});
        const QList<HomePhase> all = phases(*store.model, today);
        // Makes sure that Test really is started. If it were next, the check below would pass
        // without showing that a started phase does not count as under way.
        QCOMPARE(all[4].state, PhaseState::started);
        QCOMPARE(currentPhase(*store.model, today).label, QStringLiteral("Build"));
    }

    void lenses_data()
    {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<QList<Role>>("lenses");
        // The two product roles lead to a single lens, so a member who holds both does not get the
        // same home twice.
        QTest::newRow("pm and po share one") << QList<Role>{Role::pm, Role::po} << QList<Role>{Role::po};
        // The roles are given as developer, tech lead and come back the other way round: the
        // lenses have a fixed order of their own.
        QTest::newRow("developer and tech lead")
            << QList<Role>{Role::developer, Role::techLead} << QList<Role>{Role::techLead, Role::developer};
        // The stakeholder's summary gives way to any more specific lens and remains when it is the
        // sole one, as the next row shows.
        QTest::newRow("summary goes beside another") << QList<Role>{Role::stakeholder, Role::qa} << QList<Role>{Role::qa};
        QTest::newRow("summary alone stays") << QList<Role>{Role::stakeholder} << QList<Role>{Role::stakeholder};
        QTest::newRow("a role twice") << QList<Role>{Role::devops, Role::devops} << QList<Role>{Role::devops};
        // Nine roles give seven lenses: pm joins po, and the stakeholder's summary drops out
        // beside the others.
        QTest::newRow("every role")
            << QList<Role>{Role::stakeholder, Role::devops, Role::qa, Role::developer, Role::techLead, Role::designer,
                           Role::ba, Role::pm, Role::po}
            << QList<Role>{Role::po, Role::ba, Role::designer, Role::techLead, Role::developer, Role::qa, Role::devops};
        // No role gives no lens. There is no default, so the caller has to handle the empty list.
        QTest::newRow("none") << QList<Role>{} << QList<Role>{};
    }

    void lenses()
    {
        QFETCH(QList<Role>, roles);
        QFETCH(QList<Role>, lenses);
        QCOMPARE(homeLenses(roles), lenses);
    }

    void needsInRuleOrder()
    {
        // Holding both product roles must not double a need, so every key stands in the expected
        // list once.
        Store store({Role::po, Role::pm, Role::qa});
        const Person me{QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("Ada"), {}, {}, {}, {}};
        // Writes each field an upload record has here, so that the rows differ in id, name and
        // status and nothing else.
        const auto upload = [](const char *id, const char *name, const char *status) {
            return QJsonObject{{"id", id},     {"name", name}, {"size", 10},
                               {"mime", "text/plain"}, {"status", status}, {"options", QJsonArray{}}};
        };
        // Each need has a counterpart that must stay silent: the filed upload, the notes without
        // an approved version or the prd role, the blank file, the risk that Bo owns, and the
        // empty architecture, which is not for these roles to write. K-2 lacks criteria and is
        // counted; K-3 lacks them too but is done. up-b is added before up-a to show that uploads
        // are sorted.
        store.record(QStringLiteral("upload"), QStringLiteral("up-b"), upload("up-b", "b", "ask"))
            .record(QStringLiteral("upload"), QStringLiteral("up-a"), upload("up-a", "a", "ask"))
            .record(QStringLiteral("upload"), QStringLiteral("up-c"), upload("up-c", "c", "filed"))
            .file(QStringLiteral("prd"), QStringLiteral("PRD.md"), QStringLiteral("prd"), QStringLiteral("markdown"),
                  {approved, V{QStringLiteral("draft"), QStringLiteral("New scope")}})
            .file(QStringLiteral("notes"), QStringLiteral("Notes.md"), QStringLiteral("doc"), QStringLiteral("markdown"), {draft})
            .file(QStringLiteral("blank"), QStringLiteral("Blank.md"), std::nullopt, QStringLiteral("markdown"), {blank})
            .file(QStringLiteral("brief"), QStringLiteral("Brief.md"), QStringLiteral("brief"))
            .file(QStringLiteral("arch"), QStringLiteral("Arch.md"), QStringLiteral("architecture"))
            .story({QStringLiteral("K-1"), QStringLiteral("blocked"), 0, 0, QStringLiteral("Changed scope"), QStringLiteral("ada")},
                   {V{QStringLiteral("approved"), QStringLiteral("# One\n\n## Acceptance criteria\n- works\n")}})
            .story({QStringLiteral("K-2"), QStringLiteral("in_review")})
            .story({QStringLiteral("K-3"), QStringLiteral("done")})
            .record(QStringLiteral("risk"), QStringLiteral("r1"),
                    Risk{QStringLiteral("r1"), QStringLiteral("Outage"), QStringLiteral("high"), {}, {}, {}, {}, {}}.toJson())
            .record(QStringLiteral("risk"), QStringLiteral("r2"),
                    Risk{QStringLiteral("r2"), QStringLiteral("Owned"), QStringLiteral("high"), {}, QStringLiteral("Bo"), {}, {}, {}}.toJson());
        using Kind = HomeNeed::Kind;
        // The order follows the rules and not the order of adding. K-1 is blocked, has a "Changed"
        // note and is assigned to Ada, so it gives two needs; the prefixes b- and c- keep their
        // keys apart while both open k-1.
        const QList<HomeNeed> expected{
            {"up-a", Kind::file, "Choose a folder for a", "Vantoly read it but isn't sure where it belongs."},
            {"up-b", Kind::file, "Choose a folder for b", "Vantoly read it but isn't sure where it belongs."},
            {"prd", Kind::approve, "Approve PRD.md v2", "Drafted by Grace.", "prd", 2},
            {"b-k-1", Kind::blocked, "K-1 is blocked", "Changed scope", "k-1"},
            {"c-k-1", Kind::changed, "K-1 changed while you were on it", "Changed scope", "k-1"},
            {"r-k-2", Kind::review, "Verify K-2", "0 of 0 test cases pass.", "k-2"},
            {"r1", Kind::assign, "Risk without an owner", "Outage"},
            {"criteria", Kind::draft, "1 story has no acceptance criteria", "K-2", "k-2"},
            {"e-brief", Kind::draft, "Write Brief.md", "Empty. Vantoly can draft it for you to edit.", "brief"},
        };
        QCOMPARE(needs(*store.model, me), expected);
    }

    void alikeDraftsNameTheirFolders_data()
    {
        // Each draft as (id, name, folder path, versions before the draft); the titles in name order.
        QTest::addColumn<QList<QStringList>>("drafts");
        QTest::addColumn<QStringList>("titles");
        // The fourth text is the number of approved versions, so "2" makes the draft v3.
        QTest::newRow("one draft: no folder")
            << QList<QStringList>{{"a", "Document 1.md", "Specs", "2"}} << QStringList{"Approve Document 1.md v3"};
        // Both titles would read the same, so each gets its folder, written as the full path and
        // not just the innermost name.
        QTest::newRow("same name and version in two folders")
            << QList<QStringList>{{"a", "Document 1.md", "Specs", "2"}, {"b", "Document 1.md", "Research/Old", "2"}}
            << QStringList{"Approve Document 1.md v3 in Specs", "Approve Document 1.md v3 in Research/Old"};
        // The names match, but v3 and v1 already tell the drafts apart, so the folders are left
        // out.
        QTest::newRow("other versions read apart")
            << QList<QStringList>{{"a", "Document 1.md", "Specs", "2"}, {"b", "Document 1.md", "Research", "0"}}
            << QStringList{"Approve Document 1.md v3", "Approve Document 1.md v1"};
        // Being alike calls for a folder on both, but the first draft has none to name, so its
        // title stays plain while the other still gets "in Specs".
        QTest::newRow("alike at the top level: no folder to name")
            << QList<QStringList>{{"a", "Document 1.md", "", "0"}, {"b", "Document 1.md", "Specs", "0"}}
            << QStringList{"Approve Document 1.md v1", "Approve Document 1.md v1 in Specs"};
        // Chained QString::arg calls on "Approve %1 v%2" would put the version into the name and
        // give "Approve Plan %2 at 503.md v%2".
        QTest::newRow("a name holding %1 and %2 reads as written")
            << QList<QStringList>{{"a", "Plan %2 at 50%1.md", "Specs", "2"}} << QStringList{"Approve Plan %2 at 50%1.md v3"};
    }

    void alikeDraftsNameTheirFolders()
    {
        QFETCH(QList<QStringList>, drafts);
        Store store({Role::po});
        for (const QStringList &each : std::as_const(drafts)) {
            // The parentheses ask for that many copies of approved. A count of 0 gives an empty
            // list, and the draft becomes v1.
            QList<V> versions(each.at(3).toInt(), approved);
            versions.append(draft);
            store.file(each.at(0), each.at(1), QStringLiteral("prd"), QStringLiteral("markdown"), versions);
            // The folders, each named after its path.
            std::optional<QString> parent;
            // Skipping empty parts makes an empty path yield no folders at all, so parent stays
            // unset and the draft remains at the top level.
            for (const QString &folder : each.at(2).split(u'/', Qt::SkipEmptyParts)) {
                FileRow row;
                // The id starts with the id of the draft, so folders of the same name under two
                // drafts do not overwrite each other.
                row.id = each.at(0) + u'/' + folder;
                row.name = folder;
                row.type = QStringLiteral("folder");
                row.parentId = parent;
                store.model->changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
                // Each folder becomes the parent of the next: for "Research/Old", Old lies in
                // Research, and the draft is put into Old after the loop.
                parent = row.id;
            }
            store.model->changeFiles({each.at(0)}, [&](ProjectModel::Files &files) { files[each.at(0)].parentId = parent; });
        }
        QStringList titles;
        // No person is needed, since approvals come from the role given to the store. Other kinds
        // are filtered out to leave the titles of the drafts.
        for (const HomeNeed &need : needs(*store.model, std::nullopt)) {
            if (need.kind == HomeNeed::Kind::approve)
                titles.append(need.title);
        }
        // QTEST fetches the column by name and compares it, which is why there is no QFETCH for
        // the titles.
        QTEST(titles, "titles");
    }

    void needsByRole()
    {
        // Fills both stores alike, so a difference between the results comes from the roles alone.
        // K-1 is assigned to Ada and has an empty note; K-2 is blocked as well but belongs to
        // nobody.
        const auto build = [](Store &store) {
            store.file(QStringLiteral("brief"), QStringLiteral("Brief.md"), QStringLiteral("brief"))
                .file(QStringLiteral("arch"), QStringLiteral("Arch.md"), QStringLiteral("architecture"))
                .story({QStringLiteral("K-1"), QStringLiteral("blocked"), 0, 0, QString(), QStringLiteral("Ada")})
                .story({QStringLiteral("K-2"), QStringLiteral("blocked")});
        };
        const Person me{QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("Ada"), {}, {}, {}, {}};
        const auto keys = [](const QList<HomeNeed> &items) {
            QStringList result;
            for (const HomeNeed &item : items)
                result.append(item.key);
            return result;
        };
        // A tech lead writes the architecture, not the brief; blocked stories only of its own.
        Store lead({Role::techLead});
        build(lead);
        QCOMPARE(keys(needs(*lead.model, me)), (QStringList{"b-k-1", "e-arch"}));
        QCOMPARE(needs(*lead.model, me).first().sub, QString());
        // Not a member: only the own stories; without a profile, nothing.
        Store stranger(QList<Role>{});
        // Being assigned a story is enough for a need, even without a role. The documents to write
        // depend on the role and so disappear here.
        build(stranger);
        QCOMPARE(keys(needs(*stranger.model, me)), QStringList{"b-k-1"});
        QVERIFY(needs(*stranger.model, std::nullopt).isEmpty());
    }
};

// Runs the slots with a QCoreApplication and no GUI, which is enough because these tests work on
// data alone.
QTEST_GUILESS_MAIN(TestHomeData)
#include "tst_home_data.moc"
