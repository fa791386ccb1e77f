/*
 * Checks the figures of the client's summary: milestones and how many are reached, high risks, and
 * recent decisions. The tests put facts, records or files into a Store and read them back through
 * the functions under test, while decisionLines gets its markdown directly. Unreadable data is
 * part of most tests, since a bad milestone empties the whole list but a bad risk drops only
 * itself.
 */
#include "core/homes/client_summary.h"

#include "../../support/home_store.h"

#include <QJsonArray>
#include <QTest>

using namespace Homes;
using namespace TestSupport::HomeStore;

// Needed for the expected-lines column, because QTest carries column values in a QVariant.
Q_DECLARE_METATYPE(QList<Homes::DecisionLine>)

namespace {

// The date is the same for every entry, so a changed order in the result cannot come from sorting
// by date.
QJsonObject milestone(const QString &title, const QString &state)
{
    return {{"date", "Mar 3"}, {"title", title}, {"state", state}};
}

} // namespace

class TestClientSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void milestonesAndReached_data();
    void milestonesAndReached();
    void highRisksKeepTheExactWord();
    void decisionLines_data();
    void decisionLines();
    void decisionsReadTheCurrentVersion();
};

void TestClientSummary::milestonesAndReached_data()
{
    QTest::addColumn<QJsonValue>("fact");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<qsizetype>("reached");

    // The list keeps its stored order, b before a, and two of the three states are exactly "done".
    QTest::newRow("stored order, done counts")
        << QJsonValue(QJsonArray{milestone("b", "next"), milestone("a", "done"), milestone("c", "done")})
        << QStringList{"b", "a", "c"} << qsizetype(2);
    QTest::newRow("Done with a capital is not reached")
        << QJsonValue(QJsonArray{milestone("a", "Done"), milestone("b", "current")}) << QStringList{"a", "b"} << qsizetype(0);
    // Undefined stands for a fact that was never stored. The test skips the insert for it, so the
    // model has no milestones key at all.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringList() << qsizetype(0);
    QTest::newRow("not a list") << QJsonValue(QStringLiteral("soon")) << QStringList() << qsizetype(0);
    // The second entry lacks a date and a state. The first is readable and done, yet it is lost as
    // well and the count is 0.
    QTest::newRow("one unreadable entry drops the list")
        << QJsonValue(QJsonArray{milestone("a", "done"), QJsonObject{{"title", "no date"}}}) << QStringList() << qsizetype(0);
}

void TestClientSummary::milestonesAndReached()
{
    QFETCH(QJsonValue, fact);
    QFETCH(QStringList, titles);
    QFETCH(qsizetype, reached);
    Store store;
    if (!fact.isUndefined())
        store.fact("milestones", fact);
    const QList<Milestone> list = milestones(*store.model);
    QStringList shown;
    for (const Milestone &m : list)
        shown.append(m.title);
    QCOMPARE(shown, titles);
    QCOMPARE(reachedCount(list), reached);
}

void TestClientSummary::highRisksKeepTheExactWord()
{
    // The titles "0" and "1" of r3 and r4 sort before "a", so either of them would show up at the
    // front if its severity were let through. The last record lacks a title and a source, which
    // makes it unreadable.
    Store store;
    store.record("risk", "r1", {{"id", "r1"}, {"title", "b"}, {"severity", "high"}, {"source", "team"}})
        .record("risk", "r2", {{"id", "r2"}, {"title", "a"}, {"severity", "high"}, {"source", "ai"}})
        .record("risk", "r3", {{"id", "r3"}, {"title", "0"}, {"severity", "High"}, {"source", "team"}})
        .record("risk", "r4", {{"id", "r4"}, {"title", "1"}, {"severity", "medium"}, {"source", "team"}})
        .record("risk", "r5", {{"id", "r5"}, {"severity", "high"}});
    QStringList ids;
    for (const Risk &risk : highRisks(*store.model))
        ids.append(risk.id);
    // By title; "High" is no high risk and the unreadable one is left out.
    QCOMPARE(ids, (QStringList{"r2", "r1"}));
}

void TestClientSummary::decisionLines_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QList<DecisionLine>>("lines");

    // Builds seven bullets but keeps only the first five as expected lines, so the row checks both
    // the limit and that it cuts from the end.
    QString seven = QStringLiteral("# Decisions\n\n");
    QList<DecisionLine> five;
    for (int i = 1; i <= 7; ++i) {
        seven += QStringLiteral("- **ADR-%1** \u00b7 Choice %1\n").arg(i);
        if (i <= 5)
            five.append({QStringLiteral("ADR-%1").arg(i), QStringLiteral("Choice %1").arg(i)});
    }
    QTest::newRow("the first five of seven") << seven << five;
    // The first bullet is not bold, the second names no ADR and the last is indented. In the third
    // the ADR sits in the middle of the bold text, which is enough, and the label loses its
    // asterisks.
    QTest::newRow("only bold bullets naming an ADR")
        << QStringLiteral("- ADR-1 \u00b7 plain\n- **Note** \u00b7 no record\n- **Use** ADR-9 for \u00b7 this\n  - **ADR-2** indented\n")
        << QList<DecisionLine>{{"Use ADR-9 for", "this"}};
    // The first part is the label and the rest is joined again with a spaced dot. The no-break
    // space after Queue is trimmed like any other space, the empty part between the two dots
    // vanishes, and the space at the very end of the line stays.
    QTest::newRow("middle dots with any space around, empty parts dropped")
        << QStringLiteral("- **ADR-4**\u00b7Queue\u00a0\u00b7\u00b7  2026 \n")
        << QList<DecisionLine>{{"ADR-4", "Queue \u00b7 2026 "}};
    QTest::newRow("no middle dot: the whole line is the label")
        << QStringLiteral("- **ADR-5** Postgres for orders\n") << QList<DecisionLine>{{"ADR-5 Postgres for orders", ""}};
    QTest::newRow("empty lines skipped") << QStringLiteral("\n\n- **ADR-6** \u00b7 a\n\n") << QList<DecisionLine>{{"ADR-6", "a"}};
    QTest::newRow("nothing") << QString() << QList<DecisionLine>();
}

void TestClientSummary::decisionLines()
{
    QFETCH(QString, markdown);
    QFETCH(QList<DecisionLine>, lines);
    const QList<DecisionLine> got = Homes::decisionLines(markdown);
    // QCOMPARE leaves the function on a mismatch, so the loop below can index both lists by the
    // same number.
    QCOMPARE(got.size(), lines.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].label, lines[i].label);
        QCOMPARE(got[i].text, lines[i].text);
    }
}

void TestClientSummary::decisionsReadTheCurrentVersion()
{
    Store store;
    // With no decisions file the answer is an empty list.
    QCOMPARE(recentDecisions(*store.model).size(), 0);
    // The approved version counts, not the draft on top of it.
    store.file("decisions", "decisions.md", "decisions", "markdown",
               {V{"approved", "- **ADR-1** \u00b7 Approved"}, V{"draft", "- **ADR-2** \u00b7 Draft"}});
    const QList<DecisionLine> lines = recentDecisions(*store.model);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().text, QStringLiteral("Approved"));
}

// Runs on a QCoreApplication, since nothing here needs a window system.
QTEST_GUILESS_MAIN(TestClientSummary)
#include "tst_client_summary.moc"
