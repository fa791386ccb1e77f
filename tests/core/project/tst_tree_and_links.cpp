/*
 * Checks the ordering of names, the walks up and down a file tree, and the parsing and building of
 * project addresses. The tree tests share one fixture map, rebuilt on each call, so a test can't
 * disturb the rows another one sees. Each test body fetches one row of its table, runs the
 * function under test and compares the result with the expected column. Link tests go from address
 * to link, and then from link to address and back. Malformed input such as missing parents, cycles
 * or foreign addresses is expected to give a short or empty result.
 */
#include "core/text/localized_compare.h"
#include "core/account/project_link.h"
#include "core/project/tree.h"

#include <QTest>

using OptionalLink = std::optional<ProjectLink>;

namespace {

// Leaving out parentId gives a row at the top level. That differs from naming a parent that is not
// in the map, as "f-orphan" does.
FileRow row(const char *id, const char *name, const char *type, std::optional<QString> parentId = std::nullopt)
{
    FileRow file;
    file.id = id;
    file.name = name;
    file.type = type;
    file.parentId = std::move(parentId);
    return file;
}

//! A small tree with a nested file, mixed-case and numbered names, a row whose parent
//! is missing, two rows that name each other as parent and one that names itself.
QHash<QString, FileRow> fixture()
{
    QHash<QString, FileRow> files;
    // The rows go into a hash, whose iteration order is unspecified, so the order the tests expect
    // must come from sorting and not from the order written here.
    for (const FileRow &file : {
             row("d-notes", "notes", "folder"),
             row("d-assets", "Assets", "folder"),
             row("d-cases", "Cases", "folder"),
             row("d-beta", "beta", "folder"),
             row("f-10", "story 10.md", "file"),
             row("f-9", "story 9.md", "file"),
             row("f-readme", "Readme.md", "file"),
             row("d-sub", "sub", "folder", "d-notes"),
             row("f-prd", "PRD.md", "file", "d-notes"),
             row("f-space", "a b.md", "file", "d-sub"),
             row("f-orphan", "orphan.md", "file", "gone"),
             row("x-a", "loop a", "folder", "x-b"),
             row("x-b", "loop b", "folder", "x-a"),
             row("x-self", "self", "file", "x-self"),
         })
        files.insert(file.id, file);
    return files;
}

} // namespace

class TestTreeAndLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row added there, so the two names must stay in step.
    void localizedStandardCompare_data();
    void localizedStandardCompare();
    void children_data();
    void children();
    void path_data();
    void path();
    void file_data();
    void file();
    void fromUrl_data();
    void fromUrl();
    void webRoundTrip_data();
    void webRoundTrip();
};

void TestTreeAndLinks::localizedStandardCompare_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("sign");

    // By characters "story 10" would come first, because '1' is below '9'. Read as numbers, 9 is
    // below 10, hence -1.
    QTest::newRow("digits by value") << "story 9" << "story 10" << -1;
    QTest::newRow("letter case ignored for order") << "beta" << "Cases" << -1;
    // The accented letter ranks with plain e, so "Café" acts like "Cafe", a prefix of "Cafes", and
    // comes first. By code point é lies above e and the order would turn round.
    QTest::newRow("accented letter with its base") << "Café" << "Cafes" << -1;
    QTest::newRow("same") << "PRD.md" << "PRD.md" << 0;
}

void TestTreeAndLinks::localizedStandardCompare()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, sign);
    // The tests fix only the sign of a comparison, not its size: 5 becomes 1 - 0 = 1 and -3
    // becomes 0 - 1 = -1.
    const auto signOf = [](int order) { return (order > 0) - (order < 0); };
    QCOMPARE(signOf(::localizedStandardCompare(left, right)), sign);
    // Swapping the arguments must flip the sign, and equal texts must stay at 0. A sort needs this
    // symmetry to give a stable meaning to its order.
    QCOMPARE(signOf(::localizedStandardCompare(right, left)), -sign);
}

void TestTreeAndLinks::children_data()
{
    QTest::addColumn<std::optional<QString>>("parent");
    QTest::addColumn<QStringList>("ids");

    // The folders come first as Assets, beta, Cases, notes, then the files Readme.md, story 9.md,
    // story 10.md. The orphan and the rows in cycles are absent, because their parentId has a
    // value.
    QTest::newRow("top level: folders first, case ignored, numbers by value")
        << std::optional<QString>()
        << QStringList{"d-assets", "d-beta", "d-cases", "d-notes", "f-readme", "f-9", "f-10"};
    QTest::newRow("folder") << std::optional<QString>("d-notes") << QStringList{"d-sub", "f-prd"};
    QTest::newRow("a file has none") << std::optional<QString>("f-prd") << QStringList();
    // The children are found by matching parentId alone, so a parent id without a row of its own
    // still lists its rows.
    QTest::newRow("missing parent") << std::optional<QString>("gone") << QStringList{"f-orphan"};
    // Row "x-b" names "x-a" as its parent. Only one level is listed, so the cycle is not followed
    // any further.
    QTest::newRow("parent in a cycle") << std::optional<QString>("x-a") << QStringList{"x-b"};
}

void TestTreeAndLinks::children()
{
    QFETCH(std::optional<QString>, parent);
    QFETCH(QStringList, ids);
    QStringList found;
    for (const FileRow &file : Tree::children(fixture(), parent))
        found.append(file.id);
    QCOMPARE(found, ids);

    // The levels list the same rows in the same order, sorted once when first asked for.
    const Tree::Levels levels(fixture());
    // Asking twice compares the first answer with a repeated one, so a level that changed or grew
    // on the second request would fail here.
    for (int ask = 0; ask < 2; ++ask) {
        QStringList listed;
        // A missing parent becomes a null string here, which is how the levels are asked for the
        // top level.
        for (const FileRow *file : levels.level(parent.value_or(QString())))
            listed.append(file->id);
        QCOMPARE(listed, ids);
    }
}

void TestTreeAndLinks::path_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("nested") << "f-space" << QStringList{"notes", "sub", "a b.md"};
    QTest::newRow("top level") << "f-readme" << QStringList{"Readme.md"};
    QTest::newRow("not in the map") << "nope" << QStringList();
    // The walk upwards ends at "gone", which has no row, and keeps the names gathered so far.
    QTest::newRow("parent missing") << "f-orphan" << QStringList{"orphan.md"};
    // From "x-a" the walk adds its parent "x-b" in front. The parent of "x-b" is "x-a", already
    // visited, so it stops with "loop b", "loop a".
    QTest::newRow("two rows in a cycle") << "x-a" << QStringList{"loop b", "loop a"};
    QTest::newRow("own parent") << "x-self" << QStringList{"self"};
}

void TestTreeAndLinks::path()
{
    QFETCH(QString, id);
    QFETCH(QStringList, names);
    QCOMPARE(Tree::path(fixture(), id), names);
}

void TestTreeAndLinks::file_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("id");

    QTest::newRow("nested") << QStringList{"notes", "sub", "a b.md"} << "f-space";
    QTest::newRow("top level") << QStringList{"story 9.md"} << "f-9";
    QTest::newRow("empty path") << QStringList() << QString();
    // The lookup gives files only. A path whose last name is a folder has no result, even though
    // each step matches.
    QTest::newRow("ends at a folder") << QStringList{"notes", "sub"} << QString();
    // Names on a path must match exactly, although sorting ignores letter case.
    QTest::newRow("letter case differs") << QStringList{"Notes", "PRD.md"} << QString();
    QTest::newRow("beyond a file") << QStringList{"notes", "PRD.md", "x"} << QString();
    // Row "x-a" is called "loop a" but has "x-b" as parent, so a search that starts among the top
    // rows doesn't meet it.
    QTest::newRow("rows in a cycle are not under the top") << QStringList{"loop a"} << QString();
}

void TestTreeAndLinks::file()
{
    QFETCH(QStringList, path);
    QFETCH(QString, id);
    const std::optional<FileRow> found = Tree::file(fixture(), path);
    // No result is compared as an empty id. This can't hide a wrong hit, because each fixture row
    // has a non-empty id.
    QCOMPARE(found ? found->id : QString(), id);
}

void TestTreeAndLinks::fromUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<OptionalLink>("link");

    // In a deep link the "p" is the host of the address, while in a web address it is the first
    // segment of the path. Both forms must yield the same kind of link.
    QTest::newRow("deep link") << "vantoly://p/acme/shop/Docs/PRD.md"
                               << OptionalLink({"acme", "shop", {"Docs", "PRD.md"}});
    QTest::newRow("deep link without project") << "vantoly://p/acme" << OptionalLink();
    QTest::newRow("ask") << "vantoly://ask" << OptionalLink();
    QTest::newRow("other host in a deep link") << "vantoly://x/p/acme/shop" << OptionalLink();
    QTest::newRow("web, project only") << "https://vantoly.test/p/acme/shop" << OptionalLink({"acme", "shop", {}});
    QTest::newRow("web, trailing slash") << "https://vantoly.test/p/acme/shop/" << OptionalLink({"acme", "shop", {}});
    QTest::newRow("host of a web address not looked at")
        << "https://elsewhere.test/p/acme/shop/a%20b.md" << OptionalLink({"acme", "shop", {"a b.md"}});
    // The path has to be split before its names are decoded. Decoding first would turn
    // "in%2Fout.md" into two names, "in" and "out.md".
    QTest::newRow("encoded slash stays in its name")
        << "https://vantoly.test/p/acme/shop/Docs/in%2Fout.md" << OptionalLink({"acme", "shop", {"Docs", "in/out.md"}});
    QTest::newRow("join") << "https://vantoly.test/join/abc/def" << OptionalLink();
    QTest::newRow("capital P") << "https://vantoly.test/P/acme/shop" << OptionalLink();
}

void TestTreeAndLinks::fromUrl()
{
    QFETCH(QString, address);
    QFETCH(OptionalLink, link);
    QVERIFY(ProjectLink::fromUrl(QUrl(address)) == link);
}

void TestTreeAndLinks::webRoundTrip_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<ProjectLink>("link");
    QTest::addColumn<QString>("address");

    QTest::newRow("project only") << "https://vantoly.test" << ProjectLink{"acme", "shop", {}}
                                  << "https://vantoly.test/p/acme/shop";
    // The slash that ends the site must not be doubled before "p".
    QTest::newRow("site with trailing slash") << "https://vantoly.test/" << ProjectLink{"acme", "shop", {"Docs"}}
                                              << "https://vantoly.test/p/acme/shop/Docs";
    QTest::newRow("space") << "https://vantoly.test" << ProjectLink{"acme", "shop", {"Docs", "a b.md"}}
                           << "https://vantoly.test/p/acme/shop/Docs/a%20b.md";
    // A raw "/" would split the name, "?" would start a query and "#" a fragment, so they become
    // %2F, %3F and %23. The percent sign itself becomes %25, while "&" and ":" stay as they are.
    QTest::newRow("slash, percent, question mark and hash in a name")
        << "http://127.0.0.1:8080" << ProjectLink{"acme", "shop", {"Q&A: 50% / done?#1.md"}}
        << "http://127.0.0.1:8080/p/acme/shop/Q&A:%2050%25%20%2F%20done%3F%231.md";
    // Non-ASCII letters are encoded as their UTF-8 bytes: é is C3 A9 and Ü is C3 9C.
    QTest::newRow("non-ASCII") << "https://vantoly.test" << ProjectLink{"acme", "café", {"Über.md"}}
                               << "https://vantoly.test/p/acme/caf%C3%A9/%C3%9Cber.md";
}

void TestTreeAndLinks::webRoundTrip()
{
    QFETCH(QString, site);
    QFETCH(ProjectLink, link);
    QFETCH(QString, address);

    const QUrl web = link.web(QUrl(site));
    QCOMPARE(web.toString(QUrl::FullyEncoded), address);
    QVERIFY(ProjectLink::fromUrl(web) == link);
    // By default toString gives a more readable form, with non-ASCII letters decoded. An address
    // taken from that text must still lead back to the same link.
    QVERIFY(ProjectLink::fromUrl(QUrl(web.toString())) == link);
}

// The guiless main sets up a core application without needing a display. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTreeAndLinks)
#include "tst_tree_and_links.moc"
