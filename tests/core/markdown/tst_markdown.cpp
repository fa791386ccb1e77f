/*
 * Checks the Markdown parser wrapper and its neighbours: block kinds, source ranges, plain text,
 * printed form, front matter removal, and the rules for which links open or count as designs. Each
 * slot with a _data partner runs once per table row, so a new case is usually just a new row. The
 * slots share no state; each one builds its own input from the row or from a literal. Lists are
 * compared whole, so an extra, missing or misplaced block fails as surely as a wrong one.
 */
#include "core/markdown/design_link.h"
#include "core/markdown/front_matter.h"
#include "core/markdown/links.h"
#include "core/markdown/markdown_document.h"

#include <QTest>

using Markdown::Document;
using Markdown::Kind;
using Markdown::SourceRange;

// Makes the enum known to Qt's metatype system, which test columns go through. It has to stand at
// global scope, after the full definition of Kind.
Q_DECLARE_METATYPE(Markdown::Kind)

class TestMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void nodes();
    void ranges_data();
    void ranges();
    void directives_data();
    void directives();
    void directiveRanges();
    void cellText_data();
    void cellText();
    void blockText_data();
    void blockText();
    void commonMark();
    void frontMatter_data();
    void frontMatter();
    void opens_data();
    void opens();
    void designHost_data();
    void designHost();
    void designParagraph_data();
    void designParagraph();
    void embed_data();
    void embed();
};

void TestMarkdown::kinds_data()
{
    // Only top-level blocks are expected here, because kinds() doesn't descend. A list counts
    // once, whatever its items hold.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Kind>>("expected");

    QTest::newRow("heading, paragraph") << "# A\n\nb" << QList<Kind>{Kind::heading, Kind::paragraph};
    // A switch from bullet to number starts a new list, so this is two lists and not one with two
    // items.
    QTest::newRow("lists") << "- a\n\n1. b" << QList<Kind>{Kind::list, Kind::list};
    QTest::newRow("quote, rule, html") << "> q\n\n---\n\n<div>x</div>"
                                       << QList<Kind>{Kind::blockQuote, Kind::thematicBreak, Kind::htmlBlock};
    // Four leading spaces make the y a code block of its own; both ways of writing code give the
    // same kind.
    QTest::newRow("fenced and indented code") << "```c\nx\n```\n\n    y" << QList<Kind>{Kind::codeBlock, Kind::codeBlock};
    QTest::newRow("table") << "| a | b |\n|---|---|\n| 1 | 2 |" << QList<Kind>{Kind::table};
    // Without the directive layer the @ line is ordinary text, and with no blank line after it, it
    // merges with the next line into a single paragraph.
    QTest::newRow("directive is text without the layer") << "@note(x)\ntext" << QList<Kind>{Kind::paragraph};
    // Empty text gives an empty list, not one empty paragraph.
    QTest::newRow("empty") << "" << QList<Kind>{};
}

void TestMarkdown::kinds()
{
    QFETCH(QString, text);
    QFETCH(QList<Kind>, expected);
    QList<Kind> kinds;
    // The document has a name so that it outlives the loop. Before C++23, a temporary inside the
    // range expression would be destroyed ahead of the first pass.
    const Document document(text);
    for (const Markdown::Node &block : document.blocks())
        kinds.append(block.kind());
    QCOMPARE(kinds, expected);
}

void TestMarkdown::nodes()
{
    // Blank lines split this into five blocks, and the indices below follow their order: 0
    // heading, 1 numbered list, 2 task list, 3 paragraph with the inline markup, 4 paragraph with
    // the empty link.
    const Document document(QStringLiteral("### Title *x*\n\n3. a\n4. b\n\n- [x] done\n- [ ] open\n- plain\n\n"
                                           "a ~~gone~~ [l](https://e.org) ![alt](p.png) `c`  \nnext <b>h</b>\n\n"
                                           "[empty]()"));
    const QList<Markdown::Node> blocks = document.blocks();
    QCOMPARE(blocks.size(), 5);
    QCOMPARE(blocks[0].headingLevel(), 3);
    QCOMPARE(blocks[0].children().last().kind(), Kind::emphasis);
    // The start number is taken from the first item, here 3. A bullet list has none and reports
    // nullopt, not 0 or 1.
    QCOMPARE(blocks[1].listStart(), std::optional<int>(3));
    QCOMPARE(blocks[1].childCount(), 2);
    QCOMPARE(blocks[2].listStart(), std::nullopt);
    const QList<Markdown::Node> tasks = blocks[2].children();
    // A plain item in a list with checkboxes is none, which is distinct from open.
    QCOMPARE(tasks[0].task(), Markdown::Task::ticked);
    QCOMPARE(tasks[1].task(), Markdown::Task::open);
    QCOMPARE(tasks[2].task(), Markdown::Task::none);
    // Two steps down from the item: its first child is a block, and that block's first child is
    // the text. The checkbox isn't part of the literal.
    QCOMPARE(tasks[0].children().front().children().front().literal(), QStringLiteral("done"));

    QList<Kind> inlines;
    for (const Markdown::Node &node : blocks[3].children())
        inlines.append(node.kind());
    // Blanks between two inline elements are text nodes of their own, which is why text recurs.
    // The two spaces before the newline make a hard break, and each HTML tag is a separate node
    // with the h between them as text.
    QCOMPARE(inlines, (QList<Kind>{Kind::text, Kind::strikethrough, Kind::text, Kind::link, Kind::text, Kind::image,
                                   Kind::text, Kind::code, Kind::lineBreak, Kind::text, Kind::htmlInline, Kind::text,
                                   Kind::htmlInline}));
    const QList<Markdown::Node> paragraph = blocks[3].children();
    // Positions follow the list above: 3 is the link, 5 the image, 7 the code. Adding inline
    // markup to the source text shifts them.
    QCOMPARE(paragraph[3].destination(), std::optional<QString>(QStringLiteral("https://e.org")));
    QCOMPARE(paragraph[5].destination(), std::optional<QString>(QStringLiteral("p.png")));
    // An image's alternative text is read through plainText(), not as a destination or literal.
    QCOMPARE(paragraph[5].plainText(), QStringLiteral("alt"));
    QCOMPARE(paragraph[7].literal(), QStringLiteral("c"));
    QCOMPARE(blocks[4].children().front().kind(), Kind::link);
    // An empty pair of parentheses still parses as a link, but its destination is reported as
    // absent and not as an empty string.
    QCOMPARE(blocks[4].children().front().destination(), std::nullopt);
}

void TestMarkdown::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<SourceRange>>("expected");

    QTest::newRow("paragraphs: end just past the last character")
        << "ab\ncd\n\nxyz" << QList<SourceRange>{{{1, 1}, {2, 3}}, {{4, 1}, {4, 4}}};
    QTest::newRow("fenced code ends on its fence")
        << "```\ncode\n\nmore\n```\n" << QList<SourceRange>{{{1, 1}, {5, 4}}};
    QTest::newRow("heading after blank lines") << "\n\n# H\n" << QList<SourceRange>{{{3, 1}, {3, 4}}};
    // é takes two bytes in UTF-8, so the end column is 1 + 2 = 3. Columns therefore can't be used
    // directly as QString indices.
    QTest::newRow("multi-byte characters count as bytes") << "é" << QList<SourceRange>{{{1, 1}, {1, 3}}};
}

void TestMarkdown::ranges()
{
    QFETCH(QString, text);
    QFETCH(QList<SourceRange>, expected);
    QList<SourceRange> ranges;
    const Document document(text);
    // A block without a range still adds an entry, which keeps the positions in the list in step
    // with the blocks.
    for (const Markdown::Node &block : document.blocks())
        ranges.append(block.range().value_or(SourceRange{}));
    QCOMPARE(ranges, expected);
}

void TestMarkdown::directives_data()
{
    // A directive begins in the first column with @ and a name. An opening brace at the end of its
    // line starts a body that runs to the closing brace line.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<QStringList>("sources"); // of the directives, in order

    QTest::newRow("line alone") << "@chart(type: bar)" << QList<Kind>{Kind::directive} << QStringList{"@chart(type: bar)"};
    // The blank line inside the body doesn't end the directive, and its source is kept verbatim,
    // indentation included. The text after the brace starts a paragraph without needing a blank
    // line.
    QTest::newRow("body to the closing line")
        << "intro\n@card(a) {\n  title: x\n\n  more\n}\nafter"
        << QList<Kind>{Kind::paragraph, Kind::directive, Kind::paragraph}
        << QStringList{"@card(a) {\n  title: x\n\n  more\n}"};
    // The brace closes on the line it opened on, so the following line is not swallowed as a body.
    QTest::newRow("body closed on its own line") << "@tag { inline }\ntext"
                                                 << QList<Kind>{Kind::directive, Kind::paragraph}
                                                 << QStringList{"@tag { inline }"};
    // With no closing brace everything that follows belongs to the directive, even lines that
    // would otherwise be Markdown blocks.
    QTest::newRow("unclosed body runs to the end") << "a\n\n@open {\nx\n\n# not a heading"
                                                   << QList<Kind>{Kind::paragraph, Kind::directive}
                                                   << QStringList{"@open {\nx\n\n# not a heading"};
    // Without the layer these three lines would be one paragraph; the directive cuts it in two.
    QTest::newRow("ends the paragraph above") << "one\n@two\nthree"
                                              << QList<Kind>{Kind::paragraph, Kind::directive, Kind::paragraph}
                                              << QStringList{"@two"};
    // The second fence opens with four tildes, so the line with three doesn't close it and @still
    // remains code. Only @out lies outside both fences.
    QTest::newRow("inside fenced code: code")
        << "```\n@inside\n```\n~~~~\n@also\n~~~\n@still\n~~~~\n@out"
        << QList<Kind>{Kind::codeBlock, Kind::codeBlock, Kind::directive} << QStringList{"@out"};
    // Four near misses in one text, in order: a leading space, a quote marker, a digit after the
    // @, and a space after the @.
    QTest::newRow("indented, in a quote or not a name: text")
        << " @x\n\n> @y\n\n@1\n\n@ z" << QList<Kind>{Kind::paragraph, Kind::blockQuote, Kind::paragraph, Kind::paragraph}
        << QStringList{};
    // The body belongs to @b alone, and the final newline is not part of its source.
    QTest::newRow("two in a row") << "@a\n@b {\n}\n" << QList<Kind>{Kind::directive, Kind::directive}
                                  << QStringList{"@a", "@b {\n}"};
}

void TestMarkdown::directives()
{
    QFETCH(QString, text);
    QFETCH(QList<Kind>, kinds);
    QFETCH(QStringList, sources);
    QList<Kind> found;
    QStringList literals;
    const Document document(text, Document::Directives::on);
    for (const Markdown::Node &block : document.blocks()) {
        found.append(block.kind());
        if (block.kind() == Kind::directive)
            literals.append(block.literal());
    }
    // Kinds are compared before sources, so a wrong split of the text is reported as such and not
    // as a wrong literal.
    QCOMPARE(found, kinds);
    QCOMPARE(literals, sources);
}

void TestMarkdown::directiveRanges()
{
    // The blocks around a directive keep their places in the source.
    const Document document(QStringLiteral("a\n\n@d {\nx\n}\nb"), Document::Directives::on);
    const QList<Markdown::Node> blocks = document.blocks();
    QCOMPARE(blocks.size(), 3);
    QCOMPARE(blocks[0].range(), (SourceRange{{1, 1}, {1, 2}}));
    QCOMPARE(blocks[1].range(), (SourceRange{{3, 1}, {5, 2}}));
    QCOMPARE(blocks[2].range(), (SourceRange{{6, 1}, {6, 2}}));
    // Printed back, a directive is its source.
    QCOMPARE(blocks[1].commonMark().trimmed(), QStringLiteral("@d {\nx\n}"));
}

void TestMarkdown::cellText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "plain words" << "plain words";
    // Inline code in a cell keeps its backticks, whereas a fenced block in blockText_data loses
    // its fences.
    QTest::newRow("code keeps its backticks") << "run `make`" << "run `make`";
    QTest::newRow("markup dropped") << "**bold** *it* ~~x~~ [link](https://e.org)" << "bold it x link";
    QTest::newRow("image alt") << "![the alt](x.png)" << "the alt";
    QTest::newRow("inline html raw") << "a <br> b" << "a <br> b";
    // The cell holds a backslash and a pipe once C++ has read the literal. The backslash stops the
    // pipe from ending the cell and is then dropped from the text.
    QTest::newRow("escaped pipe") << "a \\| b" << "a | b";
}

void TestMarkdown::cellText()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    // Builds a one-column table around the cell. The dashes line only marks the header and yields
    // no row, so the table has two children: the header and the row under test.
    const Document document(QStringLiteral("| h |\n|---|\n| %1 |").arg(cell));
    const QList<Markdown::Node> rows = document.blocks().front().children();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].isHeaderRow());
    QVERIFY(!rows[1].isHeaderRow());
    QCOMPARE(rows[1].children().front().kind(), Kind::tableCell);
    QCOMPARE(rows[1].children().front().plainText(), expected);
}

void TestMarkdown::blockText_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("expected");

    // Markup is dropped, blocks and list items are separated by a single newline, and cells of a
    // row by a tab.
    QTest::newRow("heading") << "## The **plan**" << "The plan";
    QTest::newRow("paragraphs apart") << "One *a*.\n\nTwo." << "One a.\nTwo.";
    // A nested item gets its own line but no indentation, so the depth is lost in the plain text.
    QTest::newRow("list items apart") << "- one\n- two\n  - nested" << "one\ntwo\nnested";
    QTest::newRow("task items") << "- [x] done\n- [ ] open" << "done\nopen";
    QTest::newRow("code block's code") << "```\nmake all\nmake test\n```" << "make all\nmake test";
    QTest::newRow("quote") << "> first\n>\n> second" << "first\nsecond";
    QTest::newRow("table rows apart, cells side by side") << "| a | b |\n|---|---|\n| 1 | 2 |" << "a\tb\n1\t2";
    QTest::newRow("rule") << "---" << "";
}

void TestMarkdown::blockText()
{
    QFETCH(QString, markdown);
    QFETCH(QString, expected);
    // The temporary document lives until the full expression ends, which covers reading root() and
    // its text.
    QCOMPARE(Document(markdown).root().plainText(), expected);
}

void TestMarkdown::commonMark()
{
    const Document document(QStringLiteral("* one\n* two\n\n| a | b |\n|---|:-:|\n| 1 | 2 |"));
    // Printing normalises and doesn't reproduce the source: star bullets come back as indented
    // dashes, and the table's delimiter row gets spaces while keeping its centred column.
    QCOMPARE(document.blocks()[0].commonMark(), QStringLiteral("  - one\n  - two\n"));
    QCOMPARE(document.blocks()[1].commonMark(), QStringLiteral("| a | b |\n| --- | :-: |\n| 1 | 2 |\n"));
}

void TestMarkdown::frontMatter_data()
{
    // Where both columns are equal, the text must come back untouched: front matter is either
    // removed as a whole or not at all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Inside the block a line passes if it has a colon, is indented, starts as a list item or is
    // blank; this row has one of each.
    QTest::newRow("removed with both lines") << "---\ntitle: X\n  nested\n- item\n\t \n---\n# Body" << "# Body";
    QTest::newRow("empty block") << "---\n\n---\nrest" << "rest";
    // Compare the row above: one blank line between the dashes makes a block, no line at all
    // doesn't.
    QTest::newRow("closing line right after the opening") << "---\n---\nrest" << "---\n---\nrest";
    // A single unfit line keeps the whole block, not just that line.
    QTest::newRow("a line without colon") << "---\ntitle: X\nplain\n---\nrest" << "---\ntitle: X\nplain\n---\nrest";
    QTest::newRow("text after the opening dashes") << "--- x\na: b\n---\nrest" << "--- x\na: b\n---\nrest";
    QTest::newRow("carriage returns") << "---\r\na: b\r\n---\r\nrest" << "---\r\na: b\r\n---\r\nrest";
    // The closing dashes must be followed by a newline to count.
    QTest::newRow("closing line ends the text") << "---\na: b\n---" << "---\na: b\n---";
    QTest::newRow("not at the start") << "x\n---\na: b\n---\n" << "x\n---\na: b\n---\n";
    // Removal happens once; a second block right behind the first stays as content.
    QTest::newRow("only the first block") << "---\na: b\n---\n---\nc: d\n---\n" << "---\nc: d\n---\n";
}

void TestMarkdown::frontMatter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Markdown::dropFrontMatter(text), expected);
}

void TestMarkdown::opens_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    // Only http, https and mailto are expected to open. Web addresses also need a host, and mailto
    // needs an address.
    QTest::newRow("https") << "https://example.org/a?b#c" << true;
    QTest::newRow("http") << "http://example.org" << true;
    // QUrl lower-cases the scheme while parsing, so the spelling in the text doesn't matter.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << true;
    QTest::newRow("empty mailto") << "mailto:" << false;
    // Three slashes leave the host empty, and the rest is all path.
    QTest::newRow("web without host") << "https:///etc/passwd" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("own scheme") << "vantoly://ask" << false;
    QTest::newRow("ssh") << "ssh://host" << false;
    QTest::newRow("relative") << "docs/readme.md" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMarkdown::opens()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);
    QCOMPARE(Markdown::opens(QUrl(url)), expected);
}

void TestMarkdown::designHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    // Two things must hold: the host is figma.com or a subdomain of it, and the first part of the
    // path is one of the known kinds.
    QTest::newRow("own host") << "https://figma.com/file/abc/Name" << true;
    QTest::newRow("www") << "https://www.figma.com/design/abc" << true;
    QTest::newRow("deeper subdomain") << "https://a.b.figma.com/proto/x" << true;
    QTest::newRow("every kind") << "https://figma.com/board/x" << true;
    QTest::newRow("slides") << "https://figma.com/slides/x" << true;
    QTest::newRow("deck") << "https://figma.com/deck/x" << true;
    // Comparing the end of the host isn't enough; a dot has to come before the name.
    QTest::newRow("ends in the letters") << "https://notfigma.com/file/x" << false;
    QTest::newRow("begins with the host") << "https://figma.com.evil.org/file/x" << false;
    // Whatever precedes the @ is user information, so the host here is evil.org.
    QTest::newRow("host in the user part") << "https://figma.com@evil.org/file/x" << false;
    QTest::newRow("host in the path") << "https://evil.org/figma.com/file/x" << false;
    QTest::newRow("other kind") << "https://figma.com/community/x" << false;
    // QUrl keeps the case of a path, unlike that of a scheme or host, so File and file differ.
    QTest::newRow("kind compared exactly") << "https://figma.com/File/x" << false;
    QTest::newRow("no path") << "https://figma.com" << false;
    QTest::newRow("root only") << "https://figma.com/" << false;
    QTest::newRow("no host") << "file:/file/x" << false;
}

void TestMarkdown::designHost()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);
    QCOMPARE(DesignLink::isDesign(QUrl(url)), expected);
}

void TestMarkdown::designParagraph_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: no card

    // Carries a query and a fragment on purpose, as the link found must keep both.
    const QString design = QStringLiteral("https://www.figma.com/file/abc/Name?node-id=1-2#x");
    QTest::newRow("bare autolink") << design << design;
    QTest::newRow("angle brackets") << u'<' + design + u'>' << design;
    QTest::newRow("labelled link") << "[the *mock*](" + design + u')' << design;
    QTest::newRow("text without scheme has no host") << "figma.com/file/x" << "";
    // The link has to be the paragraph's whole content; a word on either side rules it out.
    QTest::newRow("word before") << "see " + design << "";
    QTest::newRow("word after") << design + " now" << "";
    // The paragraph's child is then the emphasis, with the link one level further down.
    QTest::newRow("emphasised") << u'*' + design + u'*' << "";
    QTest::newRow("link without destination") << "[x]()" << "";
    QTest::newRow("other host") << "https://example.org/file/x" << "";
}

void TestMarkdown::designParagraph()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Document document(text);
    const std::optional<QUrl> url = DesignLink::link(document.blocks().front());
    // A missing link becomes a default QUrl, so both outcomes can be compared as text.
    QCOMPARE(url.value_or(QUrl()).toString(), expected);
}

void TestMarkdown::embed_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("query");

    QTest::newRow("plain") << "https://www.figma.com/file/abc/Name"
                           << "embed_host=vantoly&url=https%3A%2F%2Fwww.figma.com%2Ffile%2Fabc%2FName";
    // The design's own ?, &, =, + and # become %3F, %26, %3D, %2B and %23. With a bare & the t
    // would turn into a parameter of the embedding page, and a bare # would cut off the rest.
    QTest::newRow("query and fragment travel inside url")
        << "https://figma.com/file/a?node-id=1&t=x=y+z#frame"
        << "embed_host=vantoly&url=https%3A%2F%2Ffigma.com%2Ffile%2Fa%3Fnode-id%3D1%26t%3Dx%3Dy%2Bz%23frame";
    // The percent sign is itself encoded, %20 becoming %2520, so that decoding the parameter once
    // gives back the original address.
    QTest::newRow("encoded stays encoded") << "https://figma.com/file/a%20b"
                                           << "embed_host=vantoly&url=https%3A%2F%2Ffigma.com%2Ffile%2Fa%2520b";
}

void TestMarkdown::embed()
{
    QFETCH(QString, design);
    QFETCH(QString, query);
    const QUrl page = DesignLink::embed(QUrl(design));
    QCOMPARE(page.toString(QUrl::RemoveQuery), QString::fromLatin1(DesignLink::endpoint));
    // Asks for the encoded form, since the default one decodes some characters and would hide a
    // missing escape.
    QCOMPARE(page.query(QUrl::FullyEncoded), query);
    QVERIFY(!page.hasFragment());
}

QTEST_GUILESS_MAIN(TestMarkdown)
#include "tst_markdown.moc"
