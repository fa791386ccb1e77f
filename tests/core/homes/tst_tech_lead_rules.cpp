/*
 * Checks the functions behind the tech lead's home, mostly with tables of input and expected
 * result. One group takes plain text and picks out added bullets, headings, ADR lines and decision
 * entries, so its rows pin down which line shapes count. Another group reads a project model: a
 * Store is filled with files, versions, stories and records, and its model is handed to the
 * function under test. Coding sessions are passed in as plain lists, and the permission check
 * builds its own project and model. Dates are compared with a fixed "today" argument, so these
 * results do not depend on the clock.
 */
#include "core/homes/design_rules.h"
#include "core/homes/tech_lead_rules.h"

#include "../../support/home_store.h"
#include "../../support/test_session.h"

#include <QTest>

using namespace TestSupport::HomeStore;

// QTest::addColumn and QFETCH pass table values through Qt's meta type system, so the list types
// used as columns are made known to it here.
Q_DECLARE_METATYPE(QList<TestSupport::HomeStore::V>)
Q_DECLARE_METATYPE(QList<Role>)
Q_DECLARE_METATYPE(QList<CodeSession>)

namespace {

// Sets only what these tests look at. The story's file id is made from the session id, w1 giving
// w1-story, and the pull request number stays unset unless given.
CodeSession session(const QString &id, const QString &status, std::optional<qint64> pr = std::nullopt)
{
    CodeSession s;
    s.id = id;
    s.fileId = id + QStringLiteral("-story");
    s.status = status;
    s.prNumber = pr;
    return s;
}

QStringList ids(const QList<CodeSession> &sessions)
{
    QStringList out;
    for (const CodeSession &s : sessions)
        out.append(s.id);
    return out;
}

// A risk without a story has no storyId key at all, which is a different case from a storyId that
// names no existing file.
QJsonObject risk(const QString &id, const QString &title, const QString &severity, const std::optional<QString> &story)
{
    QJsonObject value{{"id", id}, {"title", title}, {"severity", severity}, {"source", "team"}};
    if (story)
        value.insert("storyId", *story);
    return value;
}

} // namespace

class TstTechLeadRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void added_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        // Only the new line is returned, without its hyphen and space. Lines that both texts share
        // are not reported.
        QTest::newRow("one bullet") << "# A\n- one\n" << "# A\n- one\n- two\n" << QStringList{"two"};
        QTest::newRow("only prose and headings") << "# A\n" << "# A\nSome words.\n## More\n" << QStringList{};
        QTest::newRow("indented bullet left out") << "x" << "x\n- kept\n  - indented\n" << QStringList{"kept"};
        // Lines are compared whole, so an edited bullet is a removed line plus an added one, and
        // the new wording is returned.
        QTest::newRow("changed bullet counts as added") << "- old\n" << "- new\n" << QStringList{"new"};
        QTest::newRow("removed bullet") << "- a\n- b\n" << "- a\n" << QStringList{};
        // The additions sit in two places, x before p and y between p and q. They are gathered in
        // the order of the newer text.
        QTest::newRow("two runs in order") << "p\nq\n" << "- x\np\n- y\nq\n" << QStringList{"x", "y"};
        // A bullet needs a hyphen and a space. The last line has no line break after it and must
        // still be read.
        QTest::newRow("no space after hyphen") << "" << "-tight\n- spaced" << QStringList{"spaced"};
    }

    void added()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        QCOMPARE(Homes::addedBullets(before, after), expected);
    }

    // The architecture panel reads headings with the designer's rule.
    void headings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "## Overview" << QStringList{"Overview"};
        // The number, its dot and the spaces on both sides are dropped, so "10.   Data" becomes
        // "Data". The next row shows that the space after the dot is optional.
        QTest::newRow("numbered, spaces around") << "##   10.   Data" << QStringList{"Data"};
        QTest::newRow("number without space") << "## 3.Deploy" << QStringList{"Deploy"};
        QTest::newRow("tab after the marks") << "##\tTabbed" << QStringList{"Tabbed"};
        // A heading counts only with exactly two marks at the very start of the line and white
        // space after them.
        QTest::newRow("other levels and tight marks") << "# One\n### Three\n##Tight\n #### x" << QStringList{};
        QTest::newRow("in order") << "## B\ntext\n## A" << QStringList{"B", "A"};
    }

    void headings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(Homes::designHeadings(text), expected);
    }

    void adrs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("firstTitle");
        // Two functions are chained: adrs returns the matching lines without their bullet, and
        // adrLine splits such a line into id and title.
        QTest::newRow("id and title") << "- ADR-1: Postgres for everything" << QStringList{"ADR-1: Postgres for everything"}
                                      << "ADR-1" << "Postgres for everything";
        // The split is at the first colon, so the second one stays in the title. The spaces are
        // trimmed only by adrLine: the line from adrs still has its double space and its trailing
        // tab.
        QTest::newRow("colon inside the title") << "- ADR-12:  Cache: per tenant \t"
                                                << QStringList{"ADR-12:  Cache: per tenant \t"} << "ADR-12"
                                                << "Cache: per tenant";
        // Without a colon the whole line becomes the id and the title is empty, so no text is
        // lost.
        QTest::newRow("no colon") << "- ADR-3 pending" << QStringList{"ADR-3 pending"} << "ADR-3 pending" << "";
        // A line is listed only if it starts with a hyphen, a space and ADR- followed by a digit.
        // Each of the four lines breaks one part of that rule.
        QTest::newRow("not listed") << "- ADR-x: no digit\n* ADR-2: star\n  - ADR-4: indented\nADR-5: bare" << QStringList{}
                                    << "" << "";
        QTest::newRow("in order") << "- ADR-2: b\ntext\n- ADR-1: a" << QStringList{"ADR-2: b", "ADR-1: a"} << "ADR-2" << "b";
    }

    void adrs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, firstId);
        QFETCH(QString, firstTitle);
        QCOMPARE(Homes::adrs(text), lines);
        // Rows that expect no lines have nothing to split, and first() must not be called on an
        // empty list.
        if (!lines.isEmpty())
            QCOMPARE(Homes::adrLine(lines.first()), (Homes::AdrLine{firstId, firstTitle}));
    }

    void tlDay_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << today << "Today";
        QTest::newRow("another day") << "2026-01-05" << "Jan 5";
        // The text has the form of a date, but February has no 31st day. What cannot be read as a
        // date is returned unchanged.
        QTest::newRow("no calendar day") << "2026-02-31" << "2026-02-31";
        QTest::newRow("free text") << "last week" << "last week";
        QTest::newRow("empty") << "" << "";
    }

    void tlDay()
    {
        QFETCH(QString, date);
        QFETCH(QString, expected);
        QCOMPARE(Homes::tlDay(date, today), expected);
    }

    void architecture_data()
    {
        QTest::addColumn<QList<V>>("versions");
        QTest::addColumn<qint64>("base");
        // Versions are numbered from 1 by their place in the list, which leaves 0 free to mean
        // that there is no draft beside the base.
        QTest::addColumn<qint64>("draft"); // 0: none
        QTest::addColumn<QString>("text");
        const V a{"approved", "A"};
        const V b{"approved", "B"};
        const V d{"draft", "D"};
        QTest::newRow("one approved") << QList<V>{a} << qint64(1) << qint64(0) << "A";
        // The base is the last approved version, number 2 here, and the draft after it is number
        // 3. The text shown is the draft's.
        QTest::newRow("two approved, a draft") << QList<V>{a, b, d} << qint64(2) << qint64(3) << "D";
        // With nothing approved the first version is the base and the last one is the draft to
        // compare with it.
        QTest::newRow("two drafts") << QList<V>{{"draft", "A"}, d} << qint64(1) << qint64(2) << "D";
        // A single draft is itself the base, so it is not reported a second time as the draft.
        QTest::newRow("only a draft") << QList<V>{d} << qint64(1) << qint64(0) << "D";
        // The approval came after the draft, so version 1 is no longer pending and the text is
        // that of version 2.
        QTest::newRow("draft under an approval") << QList<V>{d, b} << qint64(2) << qint64(0) << "B";
    }

    void architecture()
    {
        QFETCH(QList<V>, versions);
        QFETCH(qint64, base);
        QFETCH(qint64, draft);
        QFETCH(QString, text);
        Store store({Role::techLead});
        store.file("arch", "architecture.md", QStringLiteral("architecture"), "markdown", versions);
        const std::optional<Homes::ArchitectureState> state = Homes::architecture(*store.model);
        // QVERIFY leaves the test when it fails, so the optional is not read below while empty.
        QVERIFY(state);
        QCOMPARE(state->base.v, base);
        QCOMPARE(state->draft ? state->draft->v : 0, draft);
        QCOMPARE(state->text, text);
    }

    // Two ways to have no architecture: first there is no such file, then the file exists but was
    // added without a list of versions.
    void architectureMissing()
    {
        Store store({Role::techLead});
        QVERIFY(!Homes::architecture(*store.model));
        store.file("arch", "architecture.md", QStringLiteral("architecture"));
        QVERIFY(!Homes::architecture(*store.model));
    }

    void decisionEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("emphasised");
        // The middle dot separates the label from the text, and the label loses its asterisks.
        QTest::newRow("label and text") << "**Mar 3** · Chose Postgres" << "Mar 3" << "Chose Postgres" << false;
        // A leading bullet is dropped. The text mentions ADR- and is therefore emphasised; the
        // rows below show that the label does not count for this and that small letters do not
        // match.
        QTest::newRow("bullet") << "- **Mar 4** · See ADR-2" << "Mar 4" << "See ADR-2" << true;
        // Without a dot the whole line serves as both parts: as the label without asterisks, as
        // the text with them.
        QTest::newRow("no dot keeps the asterisks") << "**Plain** entry" << "Plain entry" << "**Plain** entry" << false;
        // The line is cut at every dot and only the first two parts are used, so c appears
        // nowhere.
        QTest::newRow("third part hidden") << "**a** · b · c" << "a" << "b" << false;
        QTest::newRow("ADR only in the label") << "**ADR-1** · chose" << "ADR-1" << "chose" << false;
        QTest::newRow("adr in small letters") << "**x** · see adr-1" << "x" << "see adr-1" << false;
        QTest::newRow("tabs trimmed") << "**x**\t·\t y \t" << "x" << "y" << false;
    }

    void decisionEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(bool, emphasised);
        QCOMPARE(Homes::decisionEntries(text), (QList<Homes::DecisionEntry>{{label, shown, emphasised}}));
    }

    // An entry starts at the beginning of the line with two asterisks, or with a hyphen, a space
    // and two asterisks. Each line here comes close to that or is plain text, and all must be
    // passed over.
    void decisionEntriesSkipped()
    {
        const QString text = QStringLiteral("# Decisions\n  **indented**\n* **star**\n1. **numbered**\n-**tight**\nprose");
        QVERIFY(Homes::decisionEntries(text).isEmpty());
    }

    void pendingRows_data()
    {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<QStringList>("titles");
        // Drafts come before reviews, and titles in equal letters put the capital first. Missing
        // on purpose are the prd, which is not of a listed kind, single.md, which has no approved
        // version before its draft, and done.md, whose last version is approved. The name with %1
        // must come through untouched, since a chained QString::arg would take it for a place
        // marker.
        const QStringList all{"Arch.md v2", "arch.md v2", "ready 50%1.md v3", "Code review: K-2"};
        QTest::newRow("tech lead") << QList<Role>{Role::techLead} << all;
        QTest::newRow("product owner sees only reviews") << QList<Role>{Role::po} << QStringList{"Code review: K-2"};
        QTest::newRow("no member sees only reviews") << QList<Role>{} << QStringList{"Code review: K-2"};
    }

    void pendingRows()
    {
        QFETCH(QList<Role>, roles);
        QFETCH(QStringList, titles);
        Store store(roles);
        const V ok{"approved"};
        const V draft{"draft"};
        // The two architecture files are added in the opposite order to the expected one. Of the
        // stories only K-2 is in review and also carries the 4 given to sprint(); K-3 is in review
        // with a 1, and K-4 is only ready.
        store.file("a1", "arch.md", QStringLiteral("architecture"), "markdown", {ok, draft})
            .file("a2", "Arch.md", QStringLiteral("architecture"), "markdown", {ok, draft})
            .file("r1", "ready 50%1.md", QStringLiteral("readiness"), "markdown", {ok, ok, draft})
            .file("r2", "single.md", QStringLiteral("readiness"), "markdown", {draft})
            .file("p1", "prd.md", QStringLiteral("prd"), "markdown", {ok, draft})
            .file("a3", "done.md", QStringLiteral("architecture"), "markdown", {draft, ok})
            .sprint(4, 10, 2)
            .story({"K-2", "in_review", 3, 4, std::nullopt, "Grace Hopper"})
            .story({"K-3", "in_review", 3, 1})
            .story({"K-4", "ready", 3, 4});
        const QList<Homes::PendingRow> rows = Homes::pendingRows(*store.model, {}, today);
        QStringList got;
        for (const Homes::PendingRow &row : rows)
            got.append(row.title);
        QCOMPARE(got, titles);
        // The comparison above ends the test on a mismatch and every expected list holds the
        // review, so last() has a row to return.
        const Homes::PendingRow &review = rows.last();
        QCOMPARE(review.id, QStringLiteral("k-2"));
        QVERIFY(!review.approve);
        // Only the tech lead's row has drafts in front of the review. The first of them asks for
        // approval of version 2, while the review row above asks for none.
        if (rows.size() > 1) {
            QVERIFY(rows.first().approve);
            QCOMPARE(rows.first().v, 2);
        }
    }

    void pendingReviewOwner_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("sub");
        // The owner may be a written name or the id of a person. A name that is no known id is
        // used as it stands, cut to its first word.
        QTest::newRow("two words") << "Grace Hopper" << "Title · Grace asked for review";
        // u9 is found in the people passed in, and the first word of Linus Torvalds is shown in
        // place of the id.
        QTest::newRow("person id") << "u9" << "Title · Linus asked for review";
        // An empty owner leaves the place of the name empty, so two spaces remain after the dot.
        QTest::newRow("nobody") << "" << "Title ·  asked for review";
    }

    void pendingReviewOwner()
    {
        QFETCH(QString, owner);
        QFETCH(QString, sub);
        Store store({Role::techLead});
        // The heading in the approved version supplies the "Title" that the expected texts begin
        // with.
        store.sprint(1, 10, 0).story({"K-1", "in_review", 1, 1, std::nullopt, owner}, {V{"approved", "# Title\n"}});
        QHash<QString, Person> people;
        people.insert("u9", Person{"u9", "Linus Torvalds", "linus", {}, {}, {}, {}});
        const QList<Homes::PendingRow> rows = Homes::pendingRows(*store.model, people, today);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().sub, sub);
    }

    void storyRisks()
    {
        Store store({Role::techLead});
        // A risk counts when its storyId names an existing file, even one that is no story, such
        // as doc. r5 names nothing and r6 names a file that does not exist, so both are left out.
        store.story({"K-1"})
            .file("doc", "notes.md", std::nullopt)
            .record("risk", "r1", risk("r1", "b low", "low", "k-1"))
            .record("risk", "r2", risk("r2", "Medium one", "medium", "k-1"))
            .record("risk", "r3", risk("r3", "a high", "high", "doc"))
            .record("risk", "r4", risk("r4", "A high", "high", "k-1"))
            .record("risk", "r5", risk("r5", "no story", "high", std::nullopt))
            .record("risk", "r6", risk("r6", "deleted story", "high", "k-9"))
            .record("risk", "r7", risk("r7", "odd case", "High", "k-1"));
        QStringList titles;
        for (const Risk &r : Homes::storyRisks(*store.model))
            titles.append(r.title);
        // Severity decides first: high, medium, low, then words outside these three, which is
        // where "High" with its capital ends up. Equal severities go by title, so "A high"
        // precedes "a high" although it was recorded later.
        QCOMPARE(titles, (QStringList{"A high", "a high", "Medium one", "b low", "odd case"}));
    }

    void codingFigures_data()
    {
        QTest::addColumn<QList<CodeSession>>("sessions");
        QTest::addColumn<qint64>("running");
        QTest::addColumn<qint64>("drafts");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("nothing") << QList<CodeSession>{} << qint64(0) << qint64(0) << QStringList{};
        // Sessions arrive newest first and keep that order within a group: asking, then working,
        // then with an open pull request. Running counts w1, a1 and a2, which makes 3, and p1 is
        // the one draft.
        QTest::newRow("asking first, each group newest first")
            << QList<CodeSession>{session("w1", "working"), session("a1", "asking"), session("p1", "pr_open", 7),
                                  session("a2", "asking")}
            << qint64(3) << qint64(1) << QStringList{"a1", "a2", "w1", "p1"};
        QTest::newRow("finished ones neither listed nor counted")
            << QList<CodeSession>{session("f", "failed"), session("s", "stopped"), session("m", "merged"),
                                  session("c", "closed"), session("o", "odd")}
            << qint64(0) << qint64(0) << QStringList{};
        // Ten sessions: q0 to q6, of which q5 is asking and the others are queued, then p0 to p2
        // with open pull requests.
        QList<CodeSession> many;
        for (int i = 0; i < 7; ++i)
            many.append(session(QStringLiteral("q%1").arg(i), i == 5 ? QStringLiteral("asking") : QStringLiteral("queued")));
        for (int i = 0; i < 3; ++i)
            many.append(session(QStringLiteral("p%1").arg(i), QStringLiteral("pr_open")));
        // The figures cover all ten sessions, 7 running and 3 drafts, and only the list is cut. q5
        // moves to the front, q0 to q4 fill it up to six, and q6 and the pull requests drop out.
        QTest::newRow("six at most") << many << qint64(7) << qint64(3) << QStringList{"q5", "q0", "q1", "q2", "q3", "q4"};
    }

    void codingFigures()
    {
        QFETCH(QList<CodeSession>, sessions);
        QFETCH(qint64, running);
        QFETCH(qint64, drafts);
        QFETCH(QStringList, listed);
        const Homes::CodingFigures figures = Homes::codingFigures(sessions);
        QCOMPARE(figures.running, running);
        QCOMPARE(figures.drafts, drafts);
        QCOMPARE(ids(figures.listed), listed);
    }

    void maySwitchOnCoding_data()
    {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("may");
        // Being an admin is enough, whatever the role. Without it the role must be project manager
        // or tech lead.
        QTest::newRow("admin without the roles") << QList<Role>{Role::qa} << true << true;
        QTest::newRow("project manager") << QList<Role>{Role::pm} << false << true;
        QTest::newRow("tech lead") << QList<Role>{Role::techLead} << false << true;
        QTest::newRow("developer") << QList<Role>{Role::developer} << false << false;
        QTest::newRow("no member") << QList<Role>{} << false << false;
    }

    void maySwitchOnCoding()
    {
        QFETCH(QList<Role>, roles);
        QFETCH(bool, admin);
        QFETCH(bool, may);
        Project project;
        project.id = QStringLiteral("p1");
        // An empty role list stands for a user who is not in the project, so no member is added,
        // which differs from a member without roles.
        if (!roles.isEmpty())
            project.members = {Member{QStringLiteral("u1"), roles, admin}};
        // The user id given to the model has to be the member's id u1, otherwise roles and the
        // admin flag would belong to somebody else.
        const ProjectModel model(TestSupport::offlineClient(),
                                 project, QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"));
        QCOMPARE(Homes::maySwitchOnCoding(model), may);
    }
};

QTEST_GUILESS_MAIN(TstTechLeadRules)
#include "tst_tech_lead_rules.moc"
