/*
 * Checks how requirement lines, story coverage, thin stories, acceptance criteria, design files
 * and day labels are worked out from a project. Most tests fill a Store, which wraps a
 * ProjectModel on an offline client, pass its model to a rule function and compare the answer; the
 * pure text rules get their input directly. A slot ending in _data feeds the slot of the same name
 * one row at a time, so its column names and types must match the QFETCH calls there. Several
 * slots share a name with the function they test, and inside the class those calls need the
 * Homes:: prefix to reach it.
 */
#include "core/homes/ba_rules.h"
#include "core/homes/design_rules.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "../../support/test_session.h"

#include <QJsonArray>
#include <QTest>

using namespace Homes;

namespace {

// A version as (status, content).
struct V
{
    QString status;
    QString content;
};

// A project store filled directly, without a server.
class Store
{
public:
    // The session runs as u1, who holds the ba role, while u2 holds the po role. Neither has a
    // loaded profile: a test that needs a person's name has to pass its own people map.
    Store()
    {
        Project project;
        project.id = QStringLiteral("p1");
        project.members = {Member{QStringLiteral("u1"), {Role::ba}, false}, Member{QStringLiteral("u2"), {Role::po}, false}};
        model = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                               project, QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"));
    }

    // The id doubles as the file's name, and a null parent puts the file at the top level. Returns
    // the store itself so that calls can be chained. With no versions given, the file exists but
    // has no content at all.
    Store &file(const QString &id, const std::optional<QString> &parent, const QString &type = QStringLiteral("file"),
                const QString &kind = QStringLiteral("markdown"), const QList<V> &versions = {})
    {
        FileRow row;
        row.id = id;
        row.parentId = parent;
        row.name = id;
        row.type = type;
        row.kind = kind;
        model->changeFiles({id}, [&](ProjectModel::Files &files) { files.insert(id, row); });
        setVersions(id, versions);
        return *this;
    }

    // A story whose file id is its key in lower case.
    Store &story(const QString &key, const QString &status, const QList<V> &versions)
    {
        FileRow row;
        row.id = key.toLower();
        row.name = key + QStringLiteral(".story");
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        StoryMeta meta;
        meta.key = key;
        meta.status = status;
        // The story's key and status live in this part of the row, and a row made by file() leaves
        // it unset.
        row.story = meta;
        model->changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
        setVersions(row.id, versions);
        return *this;
    }

    // Inserting under a key that is already there replaces the old value, which lets a test swap
    // one fact for another halfway through.
    Store &fact(const QString &key, const QJsonValue &value)
    {
        model->changeFacts([&](QJsonObject &facts) { facts.insert(key, value); });
        return *this;
    }

    std::unique_ptr<ProjectModel> model;

private:
    void setVersions(const QString &id, const QList<V> &versions)
    {
        QList<Version> list;
        // Versions count from 1 in the order given: the size is read before the append, so the
        // first entry gets 0 + 1.
        for (const V &v : versions)
            list.append(Version{id, list.size() + 1, v.status, v.content, QStringLiteral("note"), QStringLiteral("Ada"), {}, {}});
        // A file without versions gets no entry in the version map, rather than an entry holding
        // an empty list.
        if (!list.isEmpty())
            model->changeVersions({id}, [&](ProjectModel::Versions &all) { all.insert(id, list); });
    }
};

// Builds a story text with the given number of bullets under its criteria heading. A count of 0
// still leaves the heading in place, so the section exists but is empty.
QString criteriaText(int count)
{
    QString text = QStringLiteral("# Story\n\n## Acceptance criteria\n\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("- criterion %1\n").arg(i);
    return text;
}

} // namespace

// QTest passes column values through QVariant, so these types have to be known to the meta-type
// system before addColumn and QFETCH use them. The macro must stand outside any namespace, which
// is why these lines follow the closing brace.
Q_DECLARE_METATYPE(V)
Q_DECLARE_METATYPE(Homes::Coverage)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestBaDesignRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requirementLines()
    {
        // Only a dash, one space and a bold id make a requirement. The second line fails on its
        // two spaces and the third on its star. An id with no text after it still counts, and so
        // does a repeated id: FR1 comes back twice, in the order of the text.
        const QString prd = QStringLiteral("- **FR1** Browse `products`\n"
                                           "-  **FR2** two spaces\n"
                                           "* **FR3** a star\n"
                                           "- **FR4**\n"
                                           "- **FR.** dots only\n"
                                           "- **FR1** again\n");
        QCOMPARE(baRequirements(prd), (QList<BaRequirement>{{"FR1", "Browse `products`", false},
                                                            {"FR4", "", false},
                                                            {"FR.", "dots only", false},
                                                            {"FR1", "again", false}}));
    }

    void prdChoice_data()
    {
        QTest::addColumn<QList<V>>("versions");
        QTest::addColumn<qint64>("approvedV");
        QTest::addColumn<std::optional<qint64>>("draftV");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("draftIds");

        const QString one = QStringLiteral("- **FR1** one\n- **FR2** two\n");
        // With no approved version the only draft stands in for it, so both numbers are 1. The
        // draft is then compared with itself, which is why no id is marked as added.
        QTest::newRow("one draft is both, and adds nothing")
            << QList<V>{{"draft", one}} << qint64(1) << std::optional<qint64>(1) << QStringList{"FR1", "FR2"} << QStringList{};
        // Version 1 supplies FR1 and FR2, version 2 is the pending draft, and FR3 is found only
        // there. It is listed last and is the one row flagged as draft.
        QTest::newRow("a draft adding an id")
            << QList<V>{{"approved", one}, {"draft", one + "- **FR3** three\n"}} << qint64(1) << std::optional<qint64>(2)
            << QStringList{"FR1", "FR2", "FR3"} << QStringList{"FR3"};
        // The rows are the approved ids plus what the draft adds, so FR2 stays listed although
        // version 2 no longer has it.
        QTest::newRow("a draft dropping an id keeps it")
            << QList<V>{{"approved", one}, {"draft", QStringLiteral("- **FR1** one\n")}} << qint64(1)
            << std::optional<qint64>(2) << QStringList{"FR1", "FR2"} << QStringList{};
        // The later approval settles the draft before it: version 3 is read, nothing is pending,
        // and FR1 and FR2 from version 1 are gone.
        QTest::newRow("the last approved after a draft")
            << QList<V>{{"approved", one}, {"draft", ""}, {"approved", QStringLiteral("- **FR9** nine\n")}} << qint64(3)
            << std::optional<qint64>() << QStringList{"FR9"} << QStringList{};
    }

    void prdChoice()
    {
        QFETCH(QList<V>, versions);
        QFETCH(qint64, approvedV);
        QFETCH(std::optional<qint64>, draftV);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, draftIds);
        Store store;
        store.file("prd", std::nullopt, "file", "markdown", versions);
        const std::optional<RequirementsMap> map = requirementsMap(*store.model);
        QVERIFY(map);
        QCOMPARE(map->approvedV, approvedV);
        QCOMPARE(map->draftV, draftV);
        // The count of added ids has to agree with the number of rows flagged as draft, which the
        // loop below gathers separately.
        QCOMPARE(map->draftAdds, draftIds.size());
        QStringList shown;
        QStringList drafts;
        for (const RequirementRow &row : map->rows) {
            shown.append(row.requirement.id);
            if (row.requirement.draft)
                drafts.append(row.requirement.id);
        }
        QCOMPARE(shown, ids);
        QCOMPARE(drafts, draftIds);
    }

    void mapNeedsAMarkdownPrdWithVersions()
    {
        // Three ways to have no map: no prd file, a prd of another kind even though its text holds
        // a valid requirement, and a markdown prd without versions. The answer is then an empty
        // optional, not a map with no rows.
        Store none;
        QVERIFY(!requirementsMap(*none.model));
        Store text;
        text.file("prd", std::nullopt, "file", "text", {{"approved", "- **FR1** x"}});
        QVERIFY(!requirementsMap(*text.model));
        Store empty;
        empty.file("prd", std::nullopt);
        QVERIFY(!requirementsMap(*empty.model));
    }

    void coverage_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<Coverage>("expected");
        QTest::newRow("nothing traced") << QStringList{} << QStringList{} << Coverage::noStory;
        // The ids are what the trace names, the statuses are the stories that exist. Here x1 is
        // named but has no story, which differs from a requirement that names nothing.
        QTest::newRow("traced stories not written") << QStringList{"x1"} << QStringList{} << Coverage::notWritten;
        QTest::newRow("one done, one under way") << QStringList{"a", "b"} << QStringList{"done", "in_progress"} << Coverage::inSprint;
        QTest::newRow("two done") << QStringList{"a", "b"} << QStringList{"done", "done"} << Coverage::done;
        // One story exists and is done, so x1 does not hold the result back. Without any existing
        // story the same id would give notWritten, as above.
        QTest::newRow("missing ids ignored once one story exists") << QStringList{"a", "x1"} << QStringList{"done"} << Coverage::done;
    }

    void coverage()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, statuses);
        QFETCH(Coverage, expected);
        QList<StoryRow> linked;
        for (const QString &status : statuses) {
            StoryRow row;
            row.meta.status = status;
            linked.append(row);
        }
        QCOMPARE(Homes::coverage(ids, linked), expected);
    }

    void traceAndUntracedStories()
    {
        Store store;
        // FR1 is traced to two existing stories and to one id without a file, and FR2 to nothing.
        // That leaves VD-3 and BUG-1 outside the trace.
        store.file("prd", std::nullopt, "file", "markdown", {{"approved", "- **FR1** a\n- **FR2** b\n"}})
            .story("VD-1", "done", {{"approved", ""}})
            .story("VD-2", "ready", {{"approved", ""}})
            .story("VD-3", "ready", {{"approved", ""}})
            .story("BUG-1", "ready", {{"approved", ""}})
            .fact("trace", QJsonObject{{"FR1", QJsonArray{"vd-2", "gone", "vd-1"}}});
        const RequirementsMap map = *requirementsMap(*store.model);
        // The unknown id is dropped and the other two keep the order of the trace, so VD-2 comes
        // before VD-1. One is ready and one is done, which makes FR1 inSprint.
        QCOMPARE(map.rows[0].linked.size(), 2);
        QCOMPARE(map.rows[0].linked[0].meta.key, QStringLiteral("VD-2"));
        QCOMPARE(map.rows[0].coverage, Coverage::inSprint);
        QCOMPARE(map.rows[1].coverage, Coverage::noStory);
        // BUG-1 is untraced too, yet it is not reported: only VD-3 is.
        QCOMPARE(map.untraced.size(), 1);
        QCOMPARE(map.untraced[0].meta.key, QStringLiteral("VD-3"));

        // One list that is not of texts empties the whole trace.
        store.fact("trace", QJsonObject{{"FR1", QJsonArray{"vd-2"}}, {"FR2", QJsonArray{1}}});
        QVERIFY(baTrace(*store.model).isEmpty());
        // With the trace emptied, VD-1, VD-2 and VD-3 all count as untraced, including VD-2, whose
        // own list was well formed. BUG-1 still stays out.
        QCOMPARE(requirementsMap(*store.model)->untraced.size(), 3);
    }

    void addingCriteria_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The placeholder line gives way to the first real criteria instead of staying above them.
        QTest::newRow("placeholder only")
            << "# S\n\n## Acceptance criteria\n*No acceptance criteria yet.*\n"
            << "# S\n\n## Acceptance criteria\n- one\n- two\n";
        // New bullets go straight after the last existing one, so the blank line before the next
        // heading stays where it was.
        QTest::newRow("criteria, a blank line, then a heading")
            << "## Acceptance criteria\n- a\n\n## Notes\nx"
            << "## Acceptance criteria\n- a\n- one\n- two\n\n## Notes\nx";
        QTest::newRow("prose only goes after the new ones")
            << "## Acceptance criteria\nSome prose.\n"
            << "## Acceptance criteria\n- one\n- two\nSome prose.\n";
        // The heading is matched by exact case, so this section is not recognised and a new one
        // goes at the end. The text has no closing line feed, and one is added first so that the
        // new heading starts its own line.
        QTest::newRow("a wrong-case heading gets a second section")
            << "## Acceptance Criteria\n- a"
            << "## Acceptance Criteria\n- a\n## Acceptance criteria\n- one\n- two\n";
        // Spaces after the heading do no harm. The section ends at the next level-2 heading, so
        // the last bullet is the b under the level-3 heading and the new ones follow it.
        QTest::newRow("a level-3 heading stays inside")
            << "## Acceptance criteria  \n- a\n### More\n- b\n## Notes\n"
            << "## Acceptance criteria  \n- a\n### More\n- b\n- one\n- two\n## Notes\n";
        QTest::newRow("no section") << "# S" << "# S\n## Acceptance criteria\n- one\n- two\n";
    }

    void addingCriteria()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString result = baAddingCriteria(text, {"one", "two"});
        QCOMPARE(result, expected);
        // Reads the result back with the matching reader. Older criteria come first in the list,
        // so only its last two entries are compared.
        QCOMPARE(baCriteria(result).mid(baCriteria(result).size() - 2), (QStringList{"one", "two"}));
    }

    void thinStoriesOrder()
    {
        Store store;
        // VD-3 is left out because two criteria are enough, VD-5 because it is done, and BUG-1
        // although it has none. VD-4 is counted by its approved version, with 0 criteria, even
        // though its draft has 2.
        store.story("VD-1", "ready", {{"approved", criteriaText(1)}})
            .story("VD-2", "ready", {{"approved", criteriaText(0)}})
            .story("VD-3", "ready", {{"approved", criteriaText(2)}})
            .story("VD-4", "in_review", {{"approved", criteriaText(0)}, {"draft", criteriaText(2)}})
            .story("VD-5", "done", {{"approved", criteriaText(0)}})
            .story("VD-6", "ready", {{"draft", criteriaText(1)}})
            .story("VD-7", "ready", {})
            .story("BUG-1", "ready", {{"approved", criteriaText(0)}});
        // An entry reads key:count:draft version, with 0 for no pending draft. Stories with 0
        // criteria come before those with 1, and within a count they run by key. VD-7 has no
        // version and counts as 0.
        QStringList order;
        for (const ThinStory &thin : baThinStories(*store.model))
            order.append(QStringLiteral("%1:%2:%3").arg(thin.row.meta.key).arg(thin.count).arg(thin.draft ? thin.draft->v : 0));
        // A story's only version never counts as its pending draft.
        QCOMPARE(order, (QStringList{"VD-2:0:0", "VD-4:0:2", "VD-7:0:0", "VD-1:1:0", "VD-6:1:0"}));
    }

    void designDay_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << "2026-03-10" << "Today";
        QTest::newRow("another day") << "2026-03-05" << "Mar 5";
        // The year is not shown, even when it differs from today's.
        QTest::newRow("December") << "2025-12-31" << "Dec 31";
        // Text that does not parse as a date comes back unchanged.
        QTest::newRow("month 13") << "2026-13-01" << "2026-13-01";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("free text") << "soon" << "soon";
    }

    void designDay()
    {
        QFETCH(QString, day);
        QFETCH(QString, expected);
        QCOMPARE(Homes::designDay(day, QStringLiteral("2026-03-10")), expected);
    }

    void designHeadings()
    {
        // Only level-2 headings with a space after the hashes count, so Sub and Tight are left
        // out. The leading number is cut from Cart, and a heading with nothing after the space
        // still gives an empty entry.
        const QString text = QStringLiteral("# UX\n## 2. Cart\n### Sub\n##Tight\n## Tier editor\n## \n");
        QCOMPARE(Homes::designHeadings(text), (QStringList{"Cart", "Tier editor", ""}));
    }

    void designFileIds()
    {
        Store store;
        QVERIFY(Homes::designFileIds(*store.model).isEmpty());
        store.file("ux", std::nullopt);
        QCOMPARE(Homes::designFileIds(*store.model), QStringList{"ux"});
        // The folder is searched at any depth shown here: z-frame sits one folder further down.
        // Folders themselves are not listed, nor is a top-level file other than ux.
        store.file("f-design", std::nullopt, "folder")
            .file("sub", QStringLiteral("f-design"), "folder")
            .file("z-frame", QStringLiteral("sub"), "file", "figma")
            .file("b-shot", QStringLiteral("f-design"), "file", "blob")
            .file("elsewhere", std::nullopt);
        // The ids come back in alphabetical order, not in the order the files were added.
        QCOMPARE(Homes::designFileIds(*store.model), (QStringList{"b-shot", "ux", "z-frame"}));
    }

    void sampleWords()
    {
        Store store;
        // The store does have a po member, u2, but without a loaded profile the general wording is
        // used. Once the profile is there, only the first word of the name shows.
        QCOMPARE(productOwnerName(*store.model, {}), QStringLiteral("the product owner"));
        QHash<QString, Person> people;
        people.insert(QStringLiteral("u2"), Person{QStringLiteral("u2"), QStringLiteral("Maya Lindqvist"), {}, {}, {}, {}, {}});
        QCOMPARE(productOwnerName(*store.model, people), QStringLiteral("Maya"));
        QVERIFY(!hasChangeRequest(*store.model));
        // The file's presence is enough: it has no versions here.
        store.file("cr14", std::nullopt);
        QVERIFY(hasChangeRequest(*store.model));
    }
};

QTEST_MAIN(TestBaDesignRules)
#include "tst_ba_design_rules.moc"
