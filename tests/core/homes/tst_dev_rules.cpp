/*
 * Checks the rules that shape a developer's home, from the next status step and the selected story
 * to criteria, sources and test counts. Most tests come in pairs: Qt Test runs the slot ending in
 * _data first, then calls the plainly named slot once per row, which reads its columns back by
 * name and type. Small helpers build rows, versions and test cases straight from a status, while
 * the tests of own stories and of the hint fill a Store and ask its model. Each test builds its
 * own input, so a slot can run alone.
 */
#include "core/homes/dev_rules.h"
#include "core/project/project_model.h"

#include "../../support/home_store.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Homes;
using TestSupport::HomeStore::S;
using TestSupport::HomeStore::Store;
using TestSupport::HomeStore::V;

namespace {

// The id, the full name and the third text each serve as an assignee in myStoriesAndGroups, so
// changing one of them here changes which stories count as Ada's.
const Person ada{QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada"), {}, {}, {}, {}};

// The id is the key in lower case, so K-4 becomes k-4. That is why the selection rows are written
// with keys but expect ids.
StoryRow storyRow(const QString &key, const QString &status, const std::optional<QString> &note = std::nullopt)
{
    StoryRow row;
    row.id = key.toLower();
    row.meta.key = key;
    row.meta.status = status;
    row.meta.note = note;
    return row;
}

// Numbers the versions by position from 1, because size() is read before the append: {"approved",
// "draft"} gives v 1 and v 2. The expected numbers in versions_data depend on this.
QList<Version> versionsOf(const QStringList &statuses)
{
    QList<Version> versions;
    for (const QString &status : statuses)
        versions.append(Version{QStringLiteral("s"), versions.size() + 1, status, QString::number(versions.size() + 1), {}, {}, {}, {}});
    return versions;
}

TestCase testCase(const QString &status)
{
    return TestCase{QStringLiteral("tc"), 0, QStringLiteral("Check"), status, QStringLiteral("s")};
}

} // namespace

class TestDevRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void next_data()
    {
        QTest::addColumn<QString>("status");
        // An empty optional means that the developer has no step to take, which holds for
        // in_review, done and a word that is no known status.
        QTest::addColumn<std::optional<DevStep>>("expected");
        QTest::newRow("ready") << "ready" << std::optional(DevStep{"in_progress", "Start"});
        QTest::newRow("in progress") << "in_progress" << std::optional(DevStep{"in_review", "Send to review"});
        QTest::newRow("blocked") << "blocked" << std::optional(DevStep{"in_progress", "Unblock"});
        QTest::newRow("in review") << "in_review" << std::optional<DevStep>();
        QTest::newRow("done") << "done" << std::optional<DevStep>();
        // The status has to match letter for letter: "Ready" gets no step although "ready" does.
        QTest::newRow("another word") << "Ready" << std::optional<DevStep>();
    }

    void next()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<DevStep>, expected);
        QCOMPARE(devNext(status), expected);
    }

    void selection_data()
    {
        QTest::addColumn<QList<StoryRow>>("mine");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("expected");
        // The order sets the rules against each other. K-3 is the one story with a "Changed" note
        // and stands behind a ready story and one in progress, so neither the first row nor the
        // first in progress can pass for it.
        const QList<StoryRow> mixed{storyRow("K-1", "ready"), storyRow("K-2", "in_progress"),
                                    storyRow("K-3", "ready", QStringLiteral("Changed the rule.")),
                                    storyRow("K-4", "in_progress")};
        // K-4 would win by no other rule, as K-3 has changed and K-2 is the first in progress, so
        // this result can come from the pick alone.
        QTest::newRow("picked and mine") << mixed << "k-4" << "k-4";
        QTest::newRow("picked but no longer mine: first changed") << mixed << "k-9" << "k-3";
        QTest::newRow("nothing changed: first in progress")
            << QList<StoryRow>{storyRow("K-1", "ready"), storyRow("K-2", "in_progress")} << "" << "k-2";
        // The prefix is case-sensitive. If "changed" counted too, the answer would be k-1 instead
        // of k-2.
        QTest::newRow("a note not starting with Changed")
            << QList<StoryRow>{storyRow("K-1", "ready", QStringLiteral("changed lower case")), storyRow("K-2", "in_progress")}
            << "" << "k-2";
        // The last resort takes the first story whatever its status, so a list of finished stories
        // still selects one.
        QTest::newRow("only done: the first") << QList<StoryRow>{storyRow("K-1", "done"), storyRow("K-2", "done")} << ""
                                              << "k-1";
        QTest::newRow("no stories") << QList<StoryRow>{} << "k-1" << "";
    }

    void selection()
    {
        QFETCH(QList<StoryRow>, mine);
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        const std::optional<StoryRow> selected = devSelected(mine, picked);
        // No selection turns into a null QString, which compares equal to the empty text in the
        // table.
        QCOMPARE(selected ? selected->id : QString(), expected);
    }

    void myStoriesAndGroups()
    {
        Store store;
        // K-1, K-2 and K-3 name Ada by id, by full name and by her short name, the last two in
        // other letter case. An empty assignee, another person and an epic must stay out. K-10 has
        // to come after K-3, where plain text order would put it right behind K-1.
        store.story({"K-1", "ready", 1, 0, std::nullopt, "u1"})
            .story({"K-2", "blocked", 2, 0, std::nullopt, "ADA LOVELACE"})
            .story({"K-3", "in_progress", 3, 0, std::nullopt, "Ada"})
            .story({"K-4", "ready", 4, 0, std::nullopt, ""})
            .story({"K-5", "in_review", 5, 0, std::nullopt, "grace"})
            .story({"K-10", "done", 1, 0, std::nullopt, "u1"})
            .epic("K-6");
        QList<StoryRow> mine = devMyStories(*store.model, ada);
        QStringList keys;
        for (const StoryRow &row : mine)
            keys.append(row.meta.key);
        QCOMPARE(keys, (QStringList{"K-1", "K-2", "K-3", "K-10"}));
        // Without a person nothing is "mine", not even K-4, whose assignee is empty.
        QVERIFY(devMyStories(*store.model, std::nullopt).isEmpty());

        // Flattens each group to "label:keys" so that one comparison covers labels, group order
        // and rows. The blocked K-2 belongs to "In progress", the done K-10 to no group, and
        // "Review" stays in the list though it has no rows.
        QStringList grouped;
        for (const DevGroup &group : devGroups()) {
            QStringList rows;
            for (const StoryRow &row : devGroupRows(mine, group))
                rows.append(row.meta.key);
            grouped.append(group.label + QLatin1Char(':') + rows.join(u','));
        }
        QCOMPARE(grouped, (QStringList{"Ready:K-1", "In progress:K-2,K-3", "Review:"}));
    }

    void hint_data()
    {
        QTest::addColumn<qint64>("running");
        QTest::addColumn<qint64>("storySprint");
        QTest::addColumn<QString>("expected");
        // "and next" appears because the story's sprint 5 lies after the running sprint 3. Sprint
        // 0 stands for the backlog and does not count as later.
        QTest::newRow("a story in a later sprint") << qint64(3) << qint64(5) << "Sprint 3 and next";
        QTest::newRow("a story in this sprint") << qint64(3) << qint64(3) << "Sprint 3";
        QTest::newRow("a story in the backlog") << qint64(3) << qint64(0) << "Sprint 3";
        // The story's own sprint 5 does not help here: with no sprint running the hint falls back
        // to the backlog.
        QTest::newRow("no sprint, no release") << qint64(0) << qint64(5) << "Backlog";
    }

    void hint()
    {
        QFETCH(qint64, running);
        QFETCH(qint64, storySprint);
        QFETCH(QString, expected);
        Store store;
        store.story({"K-1", "ready", 1, storySprint, std::nullopt, "u1"});
        // A running number of 0 leaves the sprint out of the store altogether, which is how the
        // last row gets its case.
        if (running)
            store.sprint(running, 10, 2);
        QCOMPARE(devHint(*store.model, devMyStories(*store.model, ada)), expected);
    }

    void versions_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("draft");
        // With several drafts after the approved version the newest is shown, so v3 and not v2.
        QTest::newRow("approved, draft, draft") << QStringList{"approved", "draft", "draft"} << qint64(1) << qint64(3);
        // A draft older than the newest approved version is left behind: v3 is current and v2 is
        // not offered.
        QTest::newRow("approved, draft, approved") << QStringList{"approved", "draft", "approved"} << qint64(3) << qint64(0);
        // With nothing approved the first version stands in as current. A lone draft is therefore
        // current and is not listed a second time as the draft, while two drafts give v1 and v2.
        QTest::newRow("a single draft") << QStringList{"draft"} << qint64(1) << qint64(0);
        QTest::newRow("only drafts") << QStringList{"draft", "draft"} << qint64(1) << qint64(2);
        QTest::newRow("none") << QStringList{} << qint64(0) << qint64(0);
    }

    void versions()
    {
        QFETCH(QStringList, statuses);
        QFETCH(qint64, current);
        QFETCH(qint64, draft);
        const DevVersions shown = devVersions(versionsOf(statuses));
        // 0 can stand for "none" because versionsOf starts counting at 1.
        QCOMPARE(shown.current ? shown.current->v : 0, current);
        QCOMPARE(shown.draft ? shown.draft->v : 0, draft);
    }

    void added_data()
    {
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a new one") << QStringList{"A", "B"} << QStringList{"A", "B", "C"} << QStringList{"C"};
        // Criteria are compared as whole texts, so a small rewording makes the new text count as
        // added. The criterion that was dropped is not reported, as the row without draft criteria
        // shows too.
        QTest::newRow("reworded shows as added") << QStringList{"Totals add up."} << QStringList{"Totals add up to the cent."}
                                                 << QStringList{"Totals add up to the cent."};
        QTest::newRow("backticks are kept") << QStringList{} << QStringList{"Uses `tags`."} << QStringList{"Uses `tags`."};
        QTest::newRow("no draft criteria") << QStringList{"A"} << QStringList{} << QStringList{};
    }

    void added()
    {
        QFETCH(QStringList, criteria);
        QFETCH(QStringList, draft);
        QFETCH(QStringList, expected);
        QCOMPARE(devAdded(criteria, draft), expected);
    }

    void statement_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        // Spaces after the heading do not stop it from matching, and the blank lines around the
        // text are trimmed off.
        QTest::newRow("up to the next heading")
            << "# K-1\n\n## Story  \n\nAs a shopper I want it.\n\n## Acceptance criteria\n\n- A\n" << "As a shopper I want it.";
        QTest::newRow("to the end") << "## Story\nLast words.\n" << "Last words.";
        // The heading level matters: "### Story" is not the section, and the result is empty.
        QTest::newRow("no heading") << "# K-1\n\n### Story\n\nNot this.\n" << "";
    }

    void statement()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(devStatement(markdown), expected);
    }

    void builtFrom_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QList<DevBuiltFrom>>("expected");
        // Wraps one value of v in a full list with a single entry, so the rows below differ in
        // that value alone.
        const auto entry = [](const QJsonValue &v) { return QJsonArray{QJsonObject{{"id", "prd"}, {"v", v}}}; };
        QTest::newRow("whole") << QJsonValue(entry(3)) << QList<DevBuiltFrom>{{"prd", 3}};
        QTest::newRow("2.9 cuts to 2") << QJsonValue(entry(2.9)) << QList<DevBuiltFrom>{{"prd", 2}};
        // The cut goes toward zero; rounding down would give -3.
        QTest::newRow("-2.9 cuts to -2") << QJsonValue(entry(-2.9)) << QList<DevBuiltFrom>{{"prd", -2}};
        QTest::newRow("missing v") << QJsonValue(QJsonArray{QJsonObject{{"id", "arch"}}}) << QList<DevBuiltFrom>{{"arch", 0}};
        QTest::newRow("text v") << QJsonValue(entry("2")) << QList<DevBuiltFrom>{{"prd", 0}};
        // NaN and infinity become 0, while a finite number that is too large stops at the nearest
        // end of qint64. Casting such a double straight to an integer is undefined in C++, so the
        // range must be checked before the cast.
        QTest::newRow("NaN") << QJsonValue(entry(std::nan(""))) << QList<DevBuiltFrom>{{"prd", 0}};
        QTest::newRow("infinite") << QJsonValue(entry(std::numeric_limits<double>::infinity()))
                                  << QList<DevBuiltFrom>{{"prd", 0}};
        QTest::newRow("beyond the range") << QJsonValue(entry(1e300))
                                          << QList<DevBuiltFrom>{{"prd", std::numeric_limits<qint64>::max()}};
        QTest::newRow("below the range") << QJsonValue(entry(-1e300))
                                         << QList<DevBuiltFrom>{{"prd", std::numeric_limits<qint64>::min()}};
        // A malformed entry is skipped by itself: the bare text, the numeric id and the missing id
        // drop out and "ux" remains.
        QTest::newRow("other shapes give nothing")
            << QJsonValue(QJsonArray{"prd", QJsonObject{{"id", 4}}, QJsonObject{{"v", 1}}, QJsonObject{{"id", "ux"}, {"v", 1}}})
            << QList<DevBuiltFrom>{{"ux", 1}};
        QTest::newRow("not an array") << QJsonValue(QJsonObject{{"id", "prd"}}) << QList<DevBuiltFrom>{};
    }

    void builtFrom()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QList<DevBuiltFrom>, expected);
        QCOMPARE(devBuiltFrom(value), expected);
    }

    // The last version's value, else the current one's.
    void builtFromOf()
    {
        QList<Version> versions = versionsOf({"approved", "draft"});
        versions[0].builtFrom = QJsonArray{QJsonObject{{"id", "prd"}}};
        QCOMPARE(devBuiltFromOf(versions, devVersions(versions)), QJsonValue(QJsonArray{QJsonObject{{"id", "prd"}}}));
        // An empty list is still a value. Once the draft carries one it wins over the "prd" entry
        // of v1, which was used while the draft had nothing set.
        versions[1].builtFrom = QJsonArray{};
        QCOMPARE(devBuiltFromOf(versions, devVersions(versions)), QJsonValue(QJsonArray{}));
    }

    void trace_data()
    {
        QTest::addColumn<QJsonObject>("facts");
        QTest::addColumn<QStringList>("expected");
        // Digits compare as numbers and letter case is ignored. QJsonObject keeps its keys in text
        // order, which would give FR10, FR2, fr3, so devTrace has to sort them. FR4 drops out
        // because it does not list "s".
        QTest::newRow("file-browser order")
            << QJsonObject{{"trace", QJsonObject{{"FR10", QJsonArray{"s"}}, {"FR2", QJsonArray{"x", "s"}},
                                                 {"fr3", QJsonArray{"s"}}, {"FR4", QJsonArray{"x"}}}}}
            << QStringList{"FR2", "fr3", "FR10"};
        // One malformed entry voids the whole trace, even the valid FR1, unlike devBuiltFrom,
        // which skips just the bad entry.
        QTest::newRow("one entry not a list of texts")
            << QJsonObject{{"trace", QJsonObject{{"FR1", QJsonArray{"s"}}, {"FR2", QJsonArray{1}}}}} << QStringList{};
        QTest::newRow("one entry no list") << QJsonObject{{"trace", QJsonObject{{"FR1", QJsonArray{"s"}}, {"FR2", "s"}}}}
                                           << QStringList{};
        QTest::newRow("not an object") << QJsonObject{{"trace", QJsonArray{"s"}}} << QStringList{};
        QTest::newRow("missing") << QJsonObject{} << QStringList{};
    }

    void trace()
    {
        QFETCH(QJsonObject, facts);
        QFETCH(QStringList, expected);
        QCOMPARE(devTrace(facts, QStringLiteral("s")), expected);
    }

    void qa_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<DevQa>("expected");
        // The three numbers are passed, failed and all cases. An untested case counts in the total
        // alone, so 2 + 0 stays below 3.
        QTest::newRow("pass, pass, untested") << QStringList{"pass", "pass", "untested"} << DevQa{2, 0, 3};
        QTest::newRow("pass, fail, fail") << QStringList{"pass", "fail", "fail"} << DevQa{1, 2, 3};
        QTest::newRow("exact words only") << QStringList{"Pass", "FAIL"} << DevQa{0, 0, 2};
        QTest::newRow("none") << QStringList{} << DevQa{};
    }

    void qa()
    {
        QFETCH(QStringList, statuses);
        QFETCH(DevQa, expected);
        QList<TestCase> cases;
        for (const QString &status : statuses)
            cases.append(testCase(status));
        QCOMPARE(devQa(cases), expected);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc file has to be
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDevRules)
#include "tst_dev_rules.moc"
