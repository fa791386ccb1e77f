/*
 * Checks how Markdown is cut into blocks, how two texts are compared and how an edit of one block
 * is carried into a newer text. DocBlocks gives the line span of each block and can replace,
 * remove or append one. LineDiff and BlockDiff turn two texts into runs that are the same, removed
 * or added, by lines or by whole blocks. BlockEdit builds on block positions over several saves:
 * apply proposes a new text, and wrote must then record what was saved before the next apply can
 * recognise its own block.
 */
#include "core/markdown/block_diff.h"
#include "core/markdown/block_edit.h"
#include "core/markdown/doc_blocks.h"
#include "core/markdown/line_diff.h"

#include <QTest>

using Span = DocBlocks::Span;
using Spans = QList<Span>;
using Kind = LineDiff::Kind;
using Runs = QList<LineDiff::Run>;

class TestDocBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void sourceOutside();
    void replacing_data();
    void replacing();
    void lineRuns_data();
    void lineRuns();
    void blockRuns_data();
    void blockRuns();
    void scriptIsMinimal();
    void blockEditKeepsNewerVersions();
    void blockEditAddsAfterTheLastBlock();
};

// A span holds the first and last line of a block, counted from 0 and both included. The line
// count includes the empty piece after a final line break, so "A\n" would have two lines and an
// empty text has one.
void TestDocBlocks::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<int>("lines");

    QTest::newRow("empty") << QString() << Spans{} << 1;
    QTest::newRow("paragraphs") << u"A\n\nB\n\nC"_qs << Spans{{0, 0}, {2, 2}, {4, 4}} << 5;
    QTest::newRow("trailing blank lines stay out") << u"# Title\n\n\n\nText\n\n"_qs << Spans{{0, 0}, {4, 4}} << 7;
    QTest::newRow("fenced code keeps its blank lines")
        << u"Intro\n\n```\nline\n\n\nmore\n```\n\nAfter\n"_qs << Spans{{0, 0}, {2, 7}, {9, 9}} << 11;
    QTest::newRow("unclosed fence runs to the end") << u"```\ncode\n\n"_qs << Spans{{0, 1}} << 4;
    QTest::newRow("loose list is one block") << u"- one\n\n- two\n\n- three\n\nEnd"_qs << Spans{{0, 4}, {6, 6}} << 7;
    QTest::newRow("table") << u"| a | b |\n|---|---|\n| 1 | 2 |\n\nText"_qs << Spans{{0, 2}, {4, 4}} << 5;
    QTest::newRow("link definitions are in no block") << u"[x]: https://example.com\n\nText [x]"_qs << Spans{{2, 2}} << 3;
    QTest::newRow("front matter is no special case") << u"---\ntitle: A\n---\n\nBody"_qs << Spans{{0, 0}, {1, 2}, {4, 4}}
                                                     << 5;
    // Lines are cut at the line feed only, so each keeps its carriage return. The spans come out
    // as they would with plain line feeds.
    QTest::newRow("CRLF") << u"A\r\n\r\nB\r\n"_qs << Spans{{0, 0}, {2, 2}} << 4;
    QTest::newRow("CRLF code block keeps its lines") << u"```\r\na\r\n\r\n```\r\n"_qs << Spans{{0, 3}} << 5;
}

void TestDocBlocks::split()
{
    QFETCH(QString, text);
    QFETCH(Spans, spans);
    QFETCH(int, lines);

    const DocBlocks blocks(text);
    QCOMPARE(blocks.spans(), spans);
    QCOMPARE(blocks.lines().size(), lines);
}

// An index before the first or past the last block gives an empty text instead of failing.
// BlockEdit is opened on such an index when a block is to be added.
void TestDocBlocks::sourceOutside()
{
    const DocBlocks blocks(u"A\n\nB"_qs);
    QCOMPARE(blocks.source(1), u"B"_qs);
    QCOMPARE(blocks.source(-1), QString());
    QCOMPARE(blocks.source(2), QString());
    QCOMPARE(DocBlocks(QString()).source(0), QString());
}

void TestDocBlocks::replacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");

    const QString abc = u"A\n\nB\n\nC"_qs;
    QTest::newRow("empty text, append") << QString() << 0 << u"Line"_qs << u"Line\n"_qs;
    // Removing a block takes the blank lines after it along and leaves those before it. That is
    // why removing the last block, in the next row, still ends with the line break that followed
    // B.
    QTest::newRow("remove the middle block and its blank line") << abc << 1 << QString() << u"A\n\nC"_qs;
    QTest::newRow("remove the last block") << abc << 2 << QString() << u"A\n\nB\n"_qs;
    QTest::newRow("replace with more lines") << abc << 1 << u"B1\n\nB2"_qs << u"A\n\nB1\n\nB2\n\nC"_qs;
    QTest::newRow("line breaks around the text trimmed") << abc << 0 << u"\n\r\nX\n\n"_qs << u"X\n\nB\n\nC"_qs;
    // Only line breaks are trimmed from the replacement. Three spaces remain a text, so the block
    // is replaced and not removed.
    QTest::newRow("spaces are a text") << abc << 0 << u"   "_qs << u"   \n\nB\n\nC"_qs;
    QTest::newRow("append after a heading") << u"# H\n"_qs << 1 << u"Word"_qs << u"# H\n\nWord\n"_qs;
    // Before an append all trailing blank lines, even those with spaces or tabs, shrink to the
    // single one that separates two blocks.
    QTest::newRow("trailing blank lines collapse") << u"# H\n\n\n \t\n"_qs << 1 << u"Word"_qs << u"# H\n\nWord\n"_qs;
    // An empty addition must return the text exactly as it was, without tidying the blank lines at
    // its end.
    QTest::newRow("appending nothing changes nothing") << u"# H\n\n\n"_qs << 1 << QString() << u"# H\n\n\n"_qs;
    QTest::newRow("negative index appends") << u"A"_qs << -1 << u"B"_qs << u"A\n\nB\n"_qs;
    // A line holding just a carriage return is not taken for a blank one, so it stays at the front
    // when the block above it is removed.
    QTest::newRow("CR line is not blank when removing")
        << u"A\r\n\r\nB\r\n"_qs << 0 << QString() << u"\r\nB\r\n"_qs;
    QTest::newRow("CR line is not blank when appending") << u"A\r\n\r"_qs << 1 << u"B"_qs << u"A\r\n\r\n\nB\n"_qs;
}

void TestDocBlocks::replacing()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, replacement);
    QFETCH(QString, result);

    QCOMPARE(DocBlocks(text).replacing(index, replacement), result);
}

void TestDocBlocks::lineRuns_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Runs>("runs");

    QTest::newRow("change") << u"a\nb"_qs << u"a\nc"_qs
                            << Runs{{Kind::same, u"a"_qs}, {Kind::removed, u"b"_qs}, {Kind::added, u"c"_qs}};
    QTest::newRow("identical") << u"a\nb\n"_qs << u"a\nb\n"_qs << Runs{{Kind::same, u"a\nb\n"_qs}};
    QTest::newRow("both empty") << QString() << QString() << Runs{};
    // The removed line is blank, so its run is left out. The two equal runs around it stay
    // separate, which keeps a trace of the change.
    QTest::newRow("blank removed run dropped, neighbours not joined")
        << u"a\n\nb"_qs << u"a\nb"_qs << Runs{{Kind::same, u"a"_qs}, {Kind::same, u"b"_qs}};
    QTest::newRow("removed before added within a change")
        << u"x\nold1\nold2\ny"_qs << u"x\nnew\ny"_qs
        << Runs{{Kind::same, u"x"_qs}, {Kind::removed, u"old1\nold2"_qs}, {Kind::added, u"new"_qs}, {Kind::same, u"y"_qs}};
    // "é" precomposed against "e" with a combining acute accent.
    QTest::newRow("canonically equivalent lines are equal")
        << u"caf\u00e9\nend"_qs << u"cafe\u0301\nend"_qs << Runs{{Kind::same, u"cafe\u0301\nend"_qs}};
    QTest::newRow("all new") << QString() << u"one\ntwo"_qs << Runs{{Kind::added, u"one\ntwo"_qs}};
}

void TestDocBlocks::lineRuns()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Runs, runs);

    QCOMPARE(LineDiff::runs(from, to), runs);
}

void TestDocBlocks::blockRuns_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Runs>("runs");

    QTest::newRow("edited paragraph is removed, then added")
        << u"# T\n\nOne two.\n\nEnd"_qs << u"# T\n\nOne three.\n\nEnd"_qs
        << Runs{{Kind::same, u"# T"_qs},
                {Kind::removed, u"One two."_qs},
                {Kind::added, u"One three."_qs},
                {Kind::same, u"End"_qs}};
    // Every block is a run of its own, so B and C are two runs, while added lines that follow each
    // other in a line comparison are joined into one.
    QTest::newRow("new paragraphs are separate runs")
        << u"A"_qs << u"A\n\nB\n\nC"_qs << Runs{{Kind::same, u"A"_qs}, {Kind::added, u"B"_qs}, {Kind::added, u"C"_qs}};
    QTest::newRow("blank lines between blocks do not count")
        << u"A\n\n\n\nB"_qs << u"A\n\nB\n"_qs << Runs{{Kind::same, u"A"_qs}, {Kind::same, u"B"_qs}};
    // Equal blocks are reported with the newer text, so the run holds the accent as a separate
    // mark. Line runs do the same.
    QTest::newRow("block compared after NFC") << u"caf\u00e9"_qs << u"cafe\u0301"_qs << Runs{{Kind::same, u"cafe\u0301"_qs}};
}

void TestDocBlocks::blockRuns()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Runs, runs);

    QCOMPARE(BlockDiff::runs(from, to), runs);
}

void TestDocBlocks::scriptIsMinimal()
{
    // Texts with many equal lines, where a greedy match would make a longer script.
    QStringList from;
    QStringList to;
    for (int i = 0; i < 300; ++i) {
        // The values repeat every seven entries, which gives each one many possible partners.
        // Every fifth entry is missing from the second list, and "new" is put in at every eleventh
        // step.
        from.append(QString::number(i % 7));
        if (i % 5 != 0)
            to.append(QString::number(i % 7));
        if (i % 11 == 0)
            to.append(u"new"_qs);
    }
    // A longest common subsequence by dynamic programming gives the size to match.
    QList<QList<int>> lcs(from.size() + 1, QList<int>(to.size() + 1, 0));
    // The table has one more row and column than the lists, filled with 0, so the last entries can
    // look past the end. It is filled backwards, and lcs[0][0] ends up as the length for both
    // whole lists.
    for (qsizetype i = from.size() - 1; i >= 0; --i)
        for (qsizetype j = to.size() - 1; j >= 0; --j)
            lcs[i][j] = from[i] == to[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

    const Runs runs = LineDiff::unitRuns(from, to);
    QStringList rebuilt;
    qsizetype same = 0;
    for (const LineDiff::Run &run : runs) {
        // Everything but the removed units, taken in order, has to spell the second list again,
        // otherwise the script would be wrong however short it is.
        if (run.kind != Kind::removed)
            rebuilt.append(run.text);
        same += run.kind == Kind::same;
    }
    QCOMPARE(rebuilt, to);
    QCOMPARE(same, lcs[0][0]);
    // unitRuns makes one run per unit. A shared unit appears once instead of twice, so the total
    // is both sizes less the shared ones, and the most shared units mean the shortest script.
    QCOMPARE(runs.size(), from.size() + to.size() - same);
}

void TestDocBlocks::blockEditKeepsNewerVersions()
{
    const QString opened = u"A\n\nB\n\nC"_qs;
    BlockEdit edit(opened, 1);
    QCOMPARE(edit.opened(), u"B"_qs);

    // A newer version changed another block before the first save: its change stays.
    const QString theirs = u"A!\n\nB\n\nC"_qs;
    std::optional<QString> next = edit.apply(theirs, u"B1"_qs);
    QCOMPARE(next, u"A!\n\nB1\n\nC"_qs);
    // Tells the edit which text was replaced, what was saved and what the field held. From here on
    // its block is expected to read B1, no longer B.
    edit.wrote(theirs, *next, u"B1"_qs);

    // Our own save came back: several blocks typed into the field replace the one.
    const QString echo = *next;
    next = edit.apply(echo, u"B1\n\nB2"_qs);
    QCOMPARE(next, u"A!\n\nB1\n\nB2\n\nC"_qs);
    edit.wrote(echo, *next, u"B1\n\nB2"_qs);
    // The last save left two blocks, B1 and B2, in the edit's care, so B3 replaces both and not
    // just the first.
    QCOMPARE(edit.apply(*next, u"B3"_qs), u"A!\n\nB3\n\nC"_qs);

    // A newer version that changed this very block is not overwritten.
    QCOMPARE(edit.apply(u"A!\n\nX\n\nC"_qs, u"B3"_qs), std::nullopt);
    // A fresh edit on the same opening text, to follow a block that stays single. D added behind
    // it does no harm, but B9 in its place no longer matches the saved B1, so apply returns
    // nothing.
    BlockEdit single(opened, 1);
    const QString edited = *single.apply(opened, u"B1"_qs);
    single.wrote(opened, edited, u"B1"_qs);
    QCOMPARE(single.apply(u"A\n\nB1\n\nC\n\nD"_qs, u"B2"_qs), u"A\n\nB2\n\nC\n\nD"_qs);
    QCOMPARE(single.apply(u"A\n\nB9\n\nC"_qs, u"B2"_qs), std::nullopt);
}

void TestDocBlocks::blockEditAddsAfterTheLastBlock()
{
    const QString opened = u"# H\n"_qs;
    // The text has one block, so index 1 is just past the end. The edit opens empty and will
    // append, and as long as nothing is typed the text stays unchanged.
    BlockEdit edit(opened, 1);
    QCOMPARE(edit.opened(), QString());
    QCOMPARE(edit.apply(opened, QString()), opened);

    // Another block arrived first: the new one goes after it, and stays the one edited.
    const QString theirs = u"# H\n\nZ\n"_qs;
    const std::optional<QString> next = edit.apply(theirs, u"Word"_qs);
    QCOMPARE(next, u"# H\n\nZ\n\nWord\n"_qs);
    edit.wrote(theirs, *next, u"Word"_qs);
    // The edit moves from index 1, now taken by Z, to index 2. Without that move the next apply
    // would aim at Z instead of Word.
    QCOMPARE(edit.index(), 2);
    QCOMPARE(edit.apply(*next, u"Words"_qs), u"# H\n\nZ\n\nWords\n"_qs);
}

QTEST_GUILESS_MAIN(TestDocBlocks)
#include "tst_doc_blocks.moc"
