// What the QA home reads of a project: the cases by story, its lists, the focused
// story, the criteria a story is verified against and the words of its verdicts.

#include "core/homes/qa_rules.h"
#include "core/planning/planning.h"
#include "core/planning/stories.h"
#include "core/project/project_model.h"

#include "../../support/home_store.h"

#include <QTest>

using namespace Homes;
using TestSupport::HomeStore::S;
using TestSupport::HomeStore::Store;
using TestSupport::HomeStore::V;

namespace {

// Without a story the storyId key is left out altogether instead of being stored empty, so the
// model can be tested on a case that names no story at all.
QJsonObject testCase(const QString &id, qint64 ac, const QString &status, const std::optional<QString> &story)
{
    QJsonObject value{{"id", id}, {"ac", ac}, {"text", "Check: " + id}, {"status", status}};
    if (story)
        value.insert(QStringLiteral("storyId"), *story);
    return value;
}

QStringList ids(const QList<TestCase> &cases)
{
    QStringList result;
    for (const TestCase &each : cases)
        result.append(each.id);
    return result;
}

QStringList keys(const QList<StoryRow> &rows)
{
    QStringList result;
    for (const StoryRow &row : rows)
        result.append(row.meta.key);
    return result;
}

// Only the statuses matter to a tally. The id takes the size of the list before the append, so
// three statuses give tc-0, tc-1 and tc-2.
QList<TestCase> cases(const QStringList &statuses)
{
    QList<TestCase> result;
    for (const QString &status : statuses)
        result.append(TestCase{QStringLiteral("tc-%1").arg(result.size()), 0, {}, status, QStringLiteral("s")});
    return result;
}

// Builds versions numbered by their place, starting at 1, because the size is read before the
// append. The criteria are written as bullets under an "Acceptance criteria" heading, since the
// criteria test reads them back out of the content with Stories::criteria.
QList<Version> versions(const QList<std::pair<QString, QStringList>> &shapes)
{
    QList<Version> result;
    for (const auto &[status, criteria] : shapes) {
        QString text = QStringLiteral("# S\n\n## Acceptance criteria\n\n");
        for (const QString &criterion : criteria)
            text += QStringLiteral("- ") + criterion + u'\n';
        result.append(Version{QStringLiteral("s"), result.size() + 1, status, text, {}, {}, {}, {}});
    }
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row, so the two must be
// renamed together.
class TestQaRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cases of s1 are recorded as b, c, a and must come out as a, b, c, so the order of
    // recording must not show through.
    void casesByStoryOrder()
    {
        Store store;
        store.record("test_case", "s1:b", testCase("b", 0, "pass", QStringLiteral("s1")))
            .record("test_case", "s1:c", testCase("c", 1, "fail", QStringLiteral("s1")))
            .record("test_case", "s1:a", testCase("a", 0, "untested", QStringLiteral("s1")))
            .record("test_case", "s2:z", testCase("z", 0, "pass", QStringLiteral("s2")))
            .record("test_case", "loose", testCase("loose", 0, "pass", std::nullopt))
            .record("test_case", "broken", QJsonObject{{"id", "broken"}, {"ac", "first"}});
        const QHash<QString, QList<TestCase>> byStory = store.model->testCasesByStory();
        // Two keys for six records: the case without a storyId and the record whose ac is a word,
        // which has no storyId either, must not make an entry, not even under an empty key.
        QCOMPARE(byStory.keys().size(), 2);
        QCOMPARE(ids(byStory.value("s1")), (QStringList{"a", "b", "c"}));
        QCOMPARE(ids(byStory.value("s2")), QStringList{"z"});
    }

    void lists_data()
    {
        QTest::addColumn<QList<S>>("stories");
        QTest::addColumn<QStringList>("withCases");
        QTest::addColumn<QStringList>("inReview");
        QTest::addColumn<QStringList>("verified");
        QTest::addColumn<QStringList>("bugs");

        QTest::newRow("none") << QList<S>{} << QStringList{} << QStringList{} << QStringList{} << QStringList{};
        // Compared as text, K-10 would come before K-2. The number after the hyphen has to be
        // compared as a number.
        QTest::newRow("key order, numbers by value")
            << QList<S>{{"K-10", "in_review"}, {"K-2", "in_review"}} << QStringList{} << QStringList{"K-2", "K-10"}
            << QStringList{} << QStringList{};
        // Cases name their story by its id, here k-2 for the key K-2. Both stories are done, but
        // K-1 has no case and so is missing from the verified list.
        QTest::newRow("done only with cases")
            << QList<S>{{"K-1", "done"}, {"K-2", "done"}} << QStringList{"k-2"} << QStringList{} << QStringList{"K-2"}
            << QStringList{};
        // The bug list goes by the key alone, not by status: BUG-5 is ready, so it is in neither
        // of the other lists, yet it is a bug. The prefix is matched with its capitals, which
        // keeps bug-4 out.
        QTest::newRow("a bug in review shows twice; lower-case bug is none")
            << QList<S>{{"BUG-3", "in_review"}, {"bug-4", "in_review"}, {"BUG-5", "ready"}} << QStringList{}
            << QStringList{"BUG-3", "bug-4"} << QStringList{} << QStringList{"BUG-3", "BUG-5"};
        // Having cases is not enough to be verified. The status must be done as well.
        QTest::newRow("cases of a story in review keep it in review")
            << QList<S>{{"K-1", "in_review"}} << QStringList{"k-1"} << QStringList{"K-1"} << QStringList{} << QStringList{};
    }

    void lists()
    {
        QFETCH(QList<S>, stories);
        QFETCH(QStringList, withCases);
        Store store;
        for (const S &story : stories)
            store.story(story, {V{QStringLiteral("approved")}});
        // Every case here has the id tc-0, so the story id goes into the record key to keep the
        // records of two stories apart.
        for (const QString &id : withCases)
            store.record("test_case", id + ":tc-0", testCase("tc-0", 0, "pass", id));
        // The rows bring key and status, the hash brings the cases by story id. The verified list
        // needs both, the other two can be checked from the rows.
        const QaLists lists = qaLists(Planning::stories(store.model->files(), store.model->versions()),
                                      store.model->testCasesByStory());
        QTEST(keys(lists.inReview), "inReview");
        QTEST(keys(lists.verified), "verified");
        QTEST(keys(lists.bugs), "bugs");
    }

    void focus_data()
    {
        QTest::addColumn<QList<S>>("stories");
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<QString>("focused");

        // K-4 is in progress and so in none of the three lists. Picking it shows that a picked
        // story is looked up among all rows, which is why qaFocus takes the rows besides the
        // lists.
        const QList<S> mixed{{"K-1", "done"}, {"K-2", "in_review"}, {"K-3", "in_review"}, {"K-4", "in_progress"}};
        QTest::newRow("nothing picked: the first in review") << mixed << std::optional<QString>() << "K-2";
        QTest::newRow("picked stays after it left the lists") << mixed << std::optional<QString>("k-4") << "K-4";
        QTest::newRow("picked one gone: the first in review") << mixed << std::optional<QString>("k-9") << "K-2";
        // K-1 counts as verified only because the test records a case on k-1 for every row of this
        // table.
        QTest::newRow("none in review: the first verified")
            << QList<S>{{"K-1", "done"}, {"K-2", "ready"}} << std::optional<QString>() << "K-1";
        QTest::newRow("nothing to focus") << QList<S>{{"K-2", "ready"}} << std::optional<QString>() << "";
    }

    void focus()
    {
        QFETCH(QList<S>, stories);
        QFETCH(std::optional<QString>, picked);
        Store store;
        for (const S &story : stories)
            store.story(story, {V{QStringLiteral("approved")}});
        // Makes a done K-1 verified. In rows where K-1 does not exist the case belongs to no story
        // and must not bring up a focus.
        store.record("test_case", "k-1:tc-0", testCase("tc-0", 0, "pass", QStringLiteral("k-1")));
        const QList<StoryRow> rows = Planning::stories(store.model->files(), store.model->versions());
        const std::optional<StoryRow> focus = qaFocus(rows, qaLists(rows, store.model->testCasesByStory()), picked);
        // No focus is turned into an empty key, so an empty "focused" column means that nothing
        // may be returned.
        QTEST(focus ? focus->meta.key : QString(), "focused");
    }

    void tallies_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<CaseTally>("tally");
        QTest::addColumn<bool>("allPass");

        // The tally holds passed, failed and total, in that order. With no cases passed equals
        // total, 0 and 0, and still allPass must be false, so comparing the two numbers is not
        // enough.
        QTest::newRow("no cases") << QStringList{} << CaseTally{0, 0, 0} << false;
        QTest::newRow("all pass") << QStringList{"pass", "pass", "pass"} << CaseTally{3, 0, 3} << true;
        QTest::newRow("one untested") << QStringList{"pass", "pass", "untested"} << CaseTally{2, 0, 3} << false;
        QTest::newRow("one failing") << QStringList{"pass", "pass", "fail"} << CaseTally{2, 1, 3} << false;
        // A status in other letter case counts toward the total only, hence 0 passed, 0 failed, 2
        // in total.
        QTest::newRow("words are exact") << QStringList{"Pass", "FAIL"} << CaseTally{0, 0, 2} << false;
    }

    void tallies()
    {
        QFETCH(QStringList, statuses);
        const CaseTally got = tally(cases(statuses));
        QTEST(got, "tally");
        QTEST(got.allPass(), "allPass");
    }

    // Pressing the verdict a case already has takes it back to untested. Pressing the other one
    // replaces it directly, without a stop at untested.
    void verdictCycle_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("next");

        QTest::newRow("untested, pass") << "untested" << "pass" << "pass";
        QTest::newRow("pass again clears") << "pass" << "pass" << "untested";
        QTest::newRow("pass, fail") << "pass" << "fail" << "fail";
        QTest::newRow("fail again clears") << "fail" << "fail" << "untested";
        // "Pass" is not equal to "pass", so the press sets the verdict instead of clearing it.
        QTest::newRow("a capital word is another one") << "Pass" << "pass" << "pass";
    }

    void verdictCycle()
    {
        QFETCH(QString, current);
        QFETCH(QString, pressed);
        QTEST(nextVerdict(current, pressed), "next");
    }

    void words()
    {
        // Both forms end in a space. An empty case text leaves out the quoted part together with
        // the word "fails".
        QCOMPARE(bugPrompt("VD-35", {}), QStringLiteral("Log a bug on VD-35: "));
        QCOMPARE(bugPrompt("VD-35", "Check: it loads"), QStringLiteral("Log a bug on VD-35: \"Check: it loads\" fails. "));
        // The first name ends at the first space, however many follow. A blank or empty name gives
        // an empty string.
        QCOMPARE(firstName("Lena  Maria Novak"), QStringLiteral("Lena"));
        QCOMPARE(firstName(" "), QString());
        QCOMPARE(firstName({}), QString());
    }

    void criteria_data()
    {
        QTest::addColumn<QList<Version>>("versions");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<QStringList>("drafts");

        QTest::newRow("none") << QList<Version>{} << qint64(0) << QStringList{};
        QTest::newRow("one draft: its own criteria, no draft rows")
            << versions({{"draft", {"a", "b"}}}) << qint64(1) << QStringList{};
        // Without an approved version the first one is the base. Version 1 lists a, the last
        // version lists a and b, so b is the only draft row.
        QTest::newRow("all drafts: the first is the base, the last adds")
            << versions({{"draft", {"a"}}, {"draft", {"a", "b"}}}) << qint64(1) << QStringList{"b"};
        // Version 2 is the last approved and lists a and b. The draft lists a, b2 and c: the
        // reworded b2 counts as new beside c, and the dropped b is not reported.
        QTest::newRow("the last approved, before a draft")
            << versions({{"approved", {"a"}}, {"approved", {"a", "b"}}, {"draft", {"a", "b2", "c"}}}) << qint64(2)
            << QStringList{"b2", "c"};
        // Draft rows come from the last version only when it is a draft. The x of version 1 stays
        // hidden because version 2 was approved after it.
        QTest::newRow("approved last: no draft rows whatever came before")
            << versions({{"draft", {"a", "x"}}, {"approved", {"a"}}}) << qint64(2) << QStringList{};
    }

    void criteria()
    {
        QFETCH(QList<Version>, versions);
        QFETCH(qint64, base);
        const Version *found = baseVersion(versions);
        // baseVersion returns null for an empty list. Version numbers start at 1, so 0 can stand
        // for no base.
        QCOMPARE(found ? found->v : 0, base);
        // With no base the list of known criteria is empty, and draftCriteria must then cope with
        // an empty version list too.
        const QStringList listed = found ? Stories::criteria(found->content) : QStringList();
        QTEST(draftCriteria(versions, listed), "drafts");
    }
};

// Runs the tests without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQaRules)
#include "tst_qa_rules.moc"
