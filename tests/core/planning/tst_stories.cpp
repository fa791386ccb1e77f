/*
 * Checks the text rules for story and epic files: the starting document for a new one, its status
 * line, the next free key, the file slug, and reading title and criteria back out of the text. A
 * second, smaller group checks how a typed file name gets its extension and which kind of file a
 * name stands for. Most tests are tables: a slot ending in `_data` fills rows, and the slot
 * without that ending runs once per row, fetching the columns by name. The tests share no state
 * except a small helper that builds metadata, so they can run in any order.
 */
#include "core/text/new_file.h"
#include "core/planning/stories.h"

#include <QTest>

#include <limits>

namespace {

// Sets key and status and leaves the other fields at their defaults. The default status matches
// what a new story gets, so the result can be compared whole with generated metadata.
StoryMeta meta(const QString &key, const QString &status = QStringLiteral("ready"))
{
    StoryMeta result;
    result.key = key;
    result.status = status;
    return result;
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls them itself. A `_data` slot
// must keep the exact name of its test plus the suffix, or the test runs without its rows and each
// QFETCH fails.
class TestStories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newStoryText();
    void newEpicText();
    void statusLine_data();
    void statusLine();
    void nextKey_data();
    void nextKey();
    void fileSlug_data();
    void fileSlug();
    void title_data();
    void title();
    void criteria_data();
    void criteria();
    void storyKind_data();
    void storyKind();
    void newFileName_data();
    void newFileName();
    void newFileKind_data();
    void newFileKind();
};

void TestStories::newStoryText()
{
    // The complete text is compared, so a changed blank line or a lost space after an empty bullet
    // fails here.
    const StoryDocument story = Stories::newContent(QStringLiteral("story"), QStringLiteral("SHOP-7"),
                                                    QStringLiteral("Pay by card"));
    QCOMPARE(story.content,
             QString::fromUtf8("# SHOP-7 \xC2\xB7 Pay by card\n"
                               "\n"
                               "**Status:** Ready \xC2\xB7 **Owner:** Unassigned \xC2\xB7 **Points:** 0\n"
                               "\n"
                               "## Story\n"
                               "As a \xE2\x80\xA6, I want \xE2\x80\xA6, so that \xE2\x80\xA6.\n"
                               "\n"
                               "## Acceptance criteria\n"
                               "- \n"
                               "\n"
                               "## Notes\n"));
    // Compares the whole struct, so a further field filled in by `newContent` would fail, not just
    // a wrong key or status.
    QCOMPARE(story.meta, meta(QStringLiteral("SHOP-7")));
    QCOMPARE(story.meta.type, std::nullopt);
    QCOMPARE(Stories::title(story.content), QStringLiteral("Pay by card"));
    // The template's bare "- " already counts as one criterion with empty text, so the expected
    // list holds one empty string and isn't empty.
    QCOMPARE(Stories::criteria(story.content), QStringList{QString()});
}

void TestStories::newEpicText()
{
    const StoryDocument epic = Stories::newContent(QStringLiteral("epic"), QStringLiteral("SHOP-1"),
                                                   QStringLiteral("Checkout"));
    QCOMPARE(epic.content,
             QString::fromUtf8("# SHOP-1 \xC2\xB7 Checkout\n"
                               "\n"
                               "**Status:** Ready \xC2\xB7 **Owner:** Unassigned \xC2\xB7 **Points:** 0\n"
                               "\n"
                               "## Outcome\n"
                               "Who gets what, and why it matters.\n"
                               "\n"
                               "## Scope\n"
                               "- \n"
                               "\n"
                               "## Out of scope\n"
                               "- \n"
                               "\n"
                               "## Done when\n"
                               "- \n"));
    // The type is stored for an epic, while a plain story leaves it unset.
    QCOMPARE(epic.meta.type, std::optional<QString>(QStringLiteral("epic")));
    QCOMPARE(epic.meta.key, QStringLiteral("SHOP-1"));
    // Only the exact word makes an epic.
    QCOMPARE(Stories::newContent(QStringLiteral("Epic"), QStringLiteral("SHOP-2"), QString()).meta.type,
             std::nullopt);
}

void TestStories::statusLine_data()
{
    QTest::addColumn<StoryMeta>("story");
    QTest::addColumn<std::optional<QString>>("owner");
    QTest::addColumn<QString>("line");

    // A known status reads as a sentence: "in_progress" becomes "In progress". The release is
    // appended after the points, and an epic holding an empty string prints nothing.
    StoryMeta releaseOnly = meta(QString(), QStringLiteral("in_progress"));
    releaseOnly.points = 3;
    releaseOnly.release = QStringLiteral("Beta");
    releaseOnly.epic = QString();
    QTest::newRow("release, empty epic left out")
        << releaseOnly << std::optional<QString>()
        << QString::fromUtf8("**Status:** In progress \xC2\xB7 **Owner:** Unassigned \xC2\xB7 **Points:** 3 "
                             "\xC2\xB7 **Release:** Beta");

    // An unknown status is still shown, with its underscore turned into a space and each word
    // capitalised: "on_hold" gives "On Hold". Sprint and note are filled in to show that they stay
    // out of the line, and negative points are printed as they are.
    StoryMeta onHold = meta(QString(), QStringLiteral("on_hold"));
    onHold.owner = QStringLiteral("u-42");
    onHold.epic = QStringLiteral("SHOP-1");
    onHold.points = -2;
    onHold.sprint = 4;
    onHold.note = QStringLiteral("waiting");
    QTest::newRow("unknown status, stored owner, epic")
        << onHold << std::optional<QString>()
        << QString::fromUtf8("**Status:** On Hold \xC2\xB7 **Owner:** u-42 \xC2\xB7 **Points:** -2 "
                             "\xC2\xB7 **Epic:** SHOP-1");
    QTest::newRow("owner name given wins")
        << onHold << std::optional<QString>(QStringLiteral("Ada Lovelace"))
        << QString::fromUtf8("**Status:** On Hold \xC2\xB7 **Owner:** Ada Lovelace \xC2\xB7 **Points:** -2 "
                             "\xC2\xB7 **Epic:** SHOP-1");
    // Here the optional holds a value, but an empty one. It must act like no name at all and fall
    // back to the stored owner, not print a blank.
    QTest::newRow("empty owner name given falls back")
        << onHold << std::optional<QString>(QString())
        << QString::fromUtf8("**Status:** On Hold \xC2\xB7 **Owner:** u-42 \xC2\xB7 **Points:** -2 "
                             "\xC2\xB7 **Epic:** SHOP-1");
}

void TestStories::statusLine()
{
    QFETCH(StoryMeta, story);
    QFETCH(std::optional<QString>, owner);
    QFETCH(QString, line);
    QCOMPARE(Stories::statusLine(story, owner), line);
}

void TestStories::nextKey_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("next");

    // "SHOP-3" and "shop-10" count, since the prefix matches in any case. "SHOP-x" and "SHOP-"
    // have no number and "SHOPPING-40" has another prefix, so the highest is 10 and the next key
    // 11.
    QTest::newRow("mixed keys") << "SHOP" << QStringList{"SHOP-3", "shop-10", "SHOP-x", "SHOPPING-40", "SHOP-"}
                                << "SHOP-11";
    QTest::newRow("none matching") << "SHOP" << QStringList{"CART-9", ""} << "SHOP-1";
    // Matching ignores case, but the new key uses the prefix exactly as it was passed.
    QTest::newRow("prefix case kept") << "shop" << QStringList{"SHOP-4"} << "shop-5";
    QTest::newRow("number with space skipped") << "SHOP" << QStringList{"SHOP- 7", "SHOP-2"} << "SHOP-3";
    // Twenty digits don't fit a signed 64-bit number, so the key is ignored and 2 remains the
    // highest.
    QTest::newRow("beyond 64 bits skipped") << "SHOP" << QStringList{"SHOP-99999999999999999999", "SHOP-2"}
                                            << "SHOP-3";
    // This is the largest signed 64-bit value. Adding one would overflow, so the number stays put
    // and the result equals a key already in the list.
    QTest::newRow("largest number saturates")
        << "SHOP" << QStringList{"SHOP-9223372036854775807"} << "SHOP-9223372036854775807";
}

void TestStories::nextKey()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, keys);
    QFETCH(QString, next);
    QList<StoryMeta> metas;
    // `std::as_const` keeps the range loop from detaching the implicitly shared list.
    for (const QString &key : std::as_const(keys))
        metas.append(meta(key));
    QCOMPARE(Stories::nextKey(prefix, metas), next);
}

void TestStories::fileSlug_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("slug");

    // Straight and curly apostrophes vanish without splitting the word, accents are dropped, and
    // "the" goes as filler.
    QTest::newRow("apostrophes and diacritics") << QString::fromUtf8("Don't lose the Caf\xC3\xA9\xE2\x80\x99s receipts!")
                                                << "dont-lose-cafes-receipts";
    // Only "user" and "log" survive; "as", "a", "I", "want", "to" and "in" are all filler.
    QTest::newRow("filler words") << "As a user I want to log in" << "user-log";
    QTest::newRow("only filler keeps filler") << "The" << "the";
    QTest::newRow("no words") << "!!!" << "untitled";
    // A first word of 40 letters exceeds the limit of 36 and isn't cut, so nothing is left and the
    // fallback name is used.
    QTest::newRow("one word too long") << QString(40, u'a') << "untitled";
    // The three words and two hyphens take 29 characters. Adding "-invoices" would make 38, over
    // the limit of 36, and words are never cut in half.
    QTest::newRow("stops at the word that no longer fits")
        << "Customers reconcile quarterly invoices against warehouse shipments automatically"
        << "customers-reconcile-quarterly";
    QTest::newRow("at most five words") << "one two three four five six" << "one-two-three-four-five";
    // "#", "_" and "." all separate words, so "v2.0" counts as two. With "in" dropped, exactly
    // five words remain.
    QTest::newRow("digits and separators") << "Fix bug #42_in v2.0" << "fix-bug-42-v2-0";
    // The literal is split before "ello" because a hex escape takes every hex digit that follows,
    // and "e" would be read as part of it.
    QTest::newRow("compatibility forms fold") << QString::fromUtf8("\xEF\xAC\x81nal \xE2\x84\x8C" "ello") << "final-hello";
}

void TestStories::fileSlug()
{
    QFETCH(QString, title);
    QFETCH(QString, slug);
    // The limits are five words and 36 characters, hyphens included; the expected slugs depend on
    // both.
    QCOMPARE(Stories::fileSlug(title, 5, 36), slug);
}

void TestStories::title_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // One hash and the white space after it go first, then a leading key, but only together with
    // its middle dot. The rows below vary one part of that pattern at a time.
    QTest::newRow("heading with key") << QString::fromUtf8("# SHOP-7 \xC2\xB7 Pay by card\nbody") << "Pay by card";
    QTest::newRow("key without spaces") << QString::fromUtf8("#SHOP-7\xC2\xB7Pay") << "Pay";
    QTest::newRow("leading empty lines") << "\n\nPlain line\nnext" << "Plain line";
    QTest::newRow("only one hash goes") << "## Outcome" << "# Outcome";
    QTest::newRow("lower-case key stays") << QString::fromUtf8("# shop-7 \xC2\xB7 x") << QString::fromUtf8("shop-7 \xC2\xB7 x");
    QTest::newRow("key without separator stays") << "# SHOP-7 Pay" << "SHOP-7 Pay";
    QTest::newRow("trailing spaces kept") << "# Title  " << "Title  ";
    QTest::newRow("key without digits stays") << QString::fromUtf8("# SHOP-x \xC2\xB7 Pay") << QString::fromUtf8("SHOP-x \xC2\xB7 Pay");
    QTest::newRow("key starting with a digit stays") << QString::fromUtf8("# 7A-1 \xC2\xB7 Pay") << QString::fromUtf8("7A-1 \xC2\xB7 Pay");
    QTest::newRow("key alone stays") << "# SHOP-12  " << "SHOP-12  ";
    // The expected "" also matches a null string, since QString compares the two as equal.
    QTest::newRow("key and separator only") << QString::fromUtf8("# SHOP-12 \xC2\xB7 ") << "";
    QTest::newRow("key not at the start stays") << QString::fromUtf8("# The SHOP-1 \xC2\xB7 x") << QString::fromUtf8("The SHOP-1 \xC2\xB7 x");
    QTest::newRow("hash alone") << "#" << "";
    QTest::newRow("tab after hash") << "#\tPlan" << "Plan";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only line feeds") << "\n\n" << "";
}

void TestStories::title()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(Stories::title(text), title);
}

void TestStories::criteria_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("criteria");

    // Only "- " at the very start of a line makes a criterion. The indented "  - b", the "* c" and
    // the "-e" without a space are passed over, while a checkbox stays in the text as "[ ] d".
    QTest::newRow("bullet forms") << "# T\n## Acceptance criteria\n- a\n  - b\n* c\n- [ ] d\n-e\n- \n## Notes\n- n\n"
                                  << QStringList{"a", "[ ] d", ""};
    QTest::newRow("trailing spaces after heading, tabs trimmed")
        << "## Acceptance criteria  \n-  \tx\t \n" << QStringList{"x"};
    QTest::newRow("level three heading does not end it")
        << "## Acceptance criteria\n- a\n### Edge\n- b\n## Notes\n" << QStringList{"a", "b"};
    QTest::newRow("no heading") << "# T\n- a\n" << QStringList();
    QTest::newRow("lower-case heading") << "## acceptance criteria\n- a\n" << QStringList();
    QTest::newRow("heading with words after it") << "## Acceptance criteria (draft)\n- a\n" << QStringList();
    // No bullets means an empty list, unlike the next row, where one blank bullet yields one empty
    // entry.
    QTest::newRow("empty section") << "## Acceptance criteria\n\n## Notes\n- n" << QStringList();
    QTest::newRow("one empty bullet") << "## Acceptance criteria\n- \n## Notes\n- n" << QStringList{QString()};
    QTest::newRow("heading not at a line start") << "x## Acceptance criteria\n- a\n" << QStringList();
    QTest::newRow("heading at the end") << "# T\n## Acceptance criteria" << QStringList();
    // The "!" disqualifies the first heading, so "a" isn't collected. A carriage return after the
    // heading is tolerated, but the one after a bullet stays in its text, because only spaces and
    // tabs are trimmed there.
    QTest::newRow("later heading after a false one")
        << "## Acceptance criteria!\n- a\n## Acceptance criteria\r\n- b\r\n" << QStringList{"b\r"};
    QTest::newRow("level two heading without space does not end it")
        << "## Acceptance criteria\n- a\n##Notes\n- b\n" << QStringList{"a", "b"};
    QTest::newRow("first heading counts")
        << "## Acceptance criteria\n- a\n## Acceptance criteria\n- b\n" << QStringList{"a"};
}

void TestStories::criteria()
{
    QFETCH(QString, text);
    QFETCH(QStringList, criteria);
    QCOMPARE(Stories::criteria(text), criteria);
    // `hasCriteria` must agree with the list for every row, so a single blank bullet also counts
    // as having criteria.
    QCOMPARE(Stories::hasCriteria(text), !criteria.isEmpty());
}

void TestStories::storyKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("kind");

    // The kind comes from what follows the last dot, in lower case. Without a dot, or with any
    // other ending, there is none.
    QTest::newRow("story, any case") << "Login.STORY" << std::optional<QString>("story");
    QTest::newRow("epic") << "checkout.epic" << std::optional<QString>("epic");
    QTest::newRow("markdown") << "notes.md" << std::optional<QString>();
    QTest::newRow("no dot") << "story" << std::optional<QString>();
    QTest::newRow("last dot counts") << "a.story.md" << std::optional<QString>();
}

void TestStories::storyKind()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, kind);
    QCOMPARE(Stories::kind(name), kind);
}

void TestStories::newFileName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");

    QTest::newRow("spaces and tabs trimmed, extension added") << " \tplan  " << "plan.md";
    QTest::newRow("with extension") << "data.csv" << "data.csv";
    // A dot anywhere counts as an extension, so ".md" isn't added even though " notes" follows the
    // number.
    QTest::newRow("dot inside") << "release 1.2 notes" << "release 1.2 notes";
    QTest::newRow("line feed is not trimmed") << "plan\n" << "plan\n.md";
}

void TestStories::newFileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(NewFile::name(typed), name);
}

void TestStories::newFileKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    QTest::newRow("upper-case md") << "a.MD" << "markdown";
    QTest::newRow("mdx") << "page.mdx" << "markdown";
    QTest::newRow("no extension") << "README" << "markdown";
    QTest::newRow("csv") << "data.CSV" << "csv";
    QTest::newRow("board") << "sprint.board" << "board";
    QTest::newRow("other") << "x.json" << "text";
    // Nothing after the dot is treated like no extension, which means markdown; an unfamiliar
    // extension such as json falls to text.
    QTest::newRow("trailing dot") << "notes." << "markdown";
}

void TestStories::newFileKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QCOMPARE(NewFile::kind(name), kind);
}

// Creates a QCoreApplication, so the tests run without a display. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStories)
#include "tst_stories.moc"
