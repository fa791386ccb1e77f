/*
 * Checks how markdown text becomes widgets, from column widths and inline character formats up to
 * whole documents and chat replies on screen. Most tests parse text with Parsed and hand its first
 * block to Inline::render, BlockView or TableView, then inspect the runs or child widgets that
 * come out. At document scale the text sits in InlineText widgets, at chat scale in DrawnText, and
 * a group of tests holds the two to the same sizes, pixels and behaviour. Tests that depend on
 * layout, focus or mouse positions show the widget and wait until it is exposed before they
 * measure or click.
 */
#include "views/controls/push_button.h"
#include "views/controls/side_scroll.h"
#include "views/markdown/block_view.h"
#include "views/markdown/design_card.h"
#include "views/markdown/drawn_text.h"
#include "views/markdown/inline.h"
#include "views/markdown/inline_text.h"
#include "views/markdown/markdown_list.h"
#include "views/markdown/markdown_styles.h"
#include "views/markdown/markdown_view.h"
#include "views/markdown/table_layout.h"
#include "views/markdown/table_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "../../support/url_sink.h"
#include "../../support/web_engine_test.h"

using Color::Token;
using Markdown::Document;

namespace {

//! The first block of \a text, parsed as the view parses it.
struct Parsed
{
    explicit Parsed(const QString &text) : document(MarkdownView::parse(text)) {}
    // Needs text that yields at least one block, because front() on an empty list is undefined.
    // Empty input is therefore tested through MarkdownView in blocks(), not through here.
    Markdown::Node first() const { return document.blocks().front(); }
    Document document;
};

//! The runs of the first block's inline text that hold \a text.
QTextCharFormat formatOf(const Inline::Runs &runs, const QString &text)
{
    // The match is on a run's whole text and the first hit wins, so a test's markdown must set the
    // wanted word apart as a run of its own.
    for (const Inline::Run &run : runs) {
        if (run.text == text)
            return run.format;
    }
    // With no match the caller gets a default format, which has no foreground, weight or anchor
    // set.
    return {};
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row, so the column names and types in a pair must agree.
class TestMarkdownViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widths_data();
    void widths();
    void colours_data();
    void colours();
    void intents();
    void links_data();
    void links();
    void images();
    void markers_data();
    void markers();
    void codeBlock_data();
    void codeBlock();
    void blocks();
    void table();
    void tableScrolls();
    void designCard_data();
    void designCard();
    void drawnMatchesBrowsed_data();
    void drawnMatchesBrowsed();
    void drawnSelects_data();
    void drawnSelects();
    void drawnLinks_data();
    void drawnLinks();
    void repliesAreDrawn();

private:
    // Shared by the tests that render. Expected colours are read from this same object, so a
    // change of palette does not break them.
    MarkdownStyles m_styles = MarkdownStyles::build(Appearance::light);
};

// The expected numbers follow one scheme. A column's low width is the smaller of its natural and
// narrowest widths. Natural widths are used, or stretched, when they fit; otherwise columns shrink
// towards their low widths, and once those alone reach the available width the natural widths are
// capped instead.
void TestMarkdownViews::widths_data()
{
    QTest::addColumn<QList<qreal>>("natural");
    QTest::addColumn<QList<qreal>>("narrowest");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QList<qreal>>("expected");

    const QList<qreal> natural{100, 300};
    const QList<qreal> narrow{50, 100};
    QTest::newRow("W = 0: natural") << natural << narrow << 0.0 << true << natural;
    // All natural widths are zero, so there is no proportion to share 500 by, and the result has
    // to stay at zero instead of dividing by the sum.
    QTest::newRow("no columns measured") << QList<qreal>{0, 0} << narrow << 500.0 << true << QList<qreal>{0, 0};
    // The natural sum is 400 and the width 600, so each column grows by 1.5: 100 becomes 150 and
    // 300 becomes 450.
    QTest::newRow("fits, filled in proportion") << natural << narrow << 600.0 << true << QList<qreal>{150, 450};
    QTest::newRow("fits, not filled") << natural << narrow << 600.0 << false << natural;
    // The boundary between stretching and shrinking: 100 + 300 is exactly 400, so neither changes
    // anything.
    QTest::newRow("exactly fits") << natural << narrow << 400.0 << true << natural;
    // Too wide by 100: each column gives in proportion to its distance from its low width.
    QTest::newRow("shrinks to W") << natural << narrow << 300.0 << true << QList<qreal>{50 + 50 * 150.0 / 250, 100 + 200 * 150.0 / 250};
    // The low widths 80 + 300 already equal 380, so shrinking has nothing left to share out. The
    // first column keeps its natural 100 and the second ends at its low width of 300.
    QTest::newRow("low widths reach W: capped natural")
        << QList<qreal>{100, 500} << QList<qreal>{80, 300} << 380.0 << true << QList<qreal>{100, 300};
    // The low widths add up to 350 against 200 available. The first column is cut from 260 to 240,
    // but the second stops at 250, its low width. The result, 490, is wider than the space given,
    // so such a table has to scroll.
    QTest::newRow("the cap never goes below the low width")
        << QList<qreal>{260, 600} << QList<qreal>{100, 250} << 200.0 << false << QList<qreal>{240, 250};
    // The first column's natural 30 is below its narrowest 90, so its low width is 30 and it has
    // nothing to give. Low widths sum to 430 and natural ones to 530; the 20 spare pixels over 100
    // of slack give the second column 400 + 100 * 0.2 = 420.
    QTest::newRow("low width is the smaller of natural and narrowest")
        << QList<qreal>{30, 500} << QList<qreal>{90, 400} << 450.0 << true << QList<qreal>{30, 420};
}

void TestMarkdownViews::widths()
{
    QFETCH(QList<qreal>, natural);
    QFETCH(QList<qreal>, narrowest);
    QFETCH(qreal, width);
    QFETCH(bool, fill);
    QFETCH(QList<qreal>, expected);
    const QList<qreal> widths = TableLayout::widths(natural, narrowest, width, fill);
    QCOMPARE(widths.size(), expected.size());
    // Compared with a small tolerance because the shared-out widths come from floating-point
    // division.
    for (qsizetype i = 0; i < widths.size(); ++i)
        QVERIFY2(qAbs(widths[i] - expected[i]) < 1e-9, qPrintable(QString::number(widths[i])));
}

void TestMarkdownViews::colours_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("token"); // -1: no colour of its own

    // When markup nests, the expected colour depends on the pair: a link inside strong text takes
    // the ink colour, while strong text or code inside a link takes the link's colour.
    QTest::newRow("link inside strong is ink") << "**a [l](https://e.org) b**" << "l" << int(Token::ink);
    QTest::newRow("strong inside link is the link's") << "[a **b** c](https://e.org)" << "b" << int(Token::brandText);
    QTest::newRow("code inside link is the link's") << "[`c`](https://e.org)" << "c" << int(Token::brandText);
    QTest::newRow("code alone is ink") << "x `c`" << "c" << int(Token::ink);
    QTest::newRow("emphasis keeps the paragraph's") << "*e*" << "e" << -1;
    QTest::newRow("strikethrough keeps the paragraph's") << "~~s~~" << "s" << -1;
    // A link that may not be opened must not look like one either, so it gets no colour of its
    // own.
    QTest::newRow("inert link keeps the paragraph's") << "[f](file:///etc/passwd)" << "f" << -1;
}

void TestMarkdownViews::colours()
{
    QFETCH(QString, markdown);
    QFETCH(QString, run);
    QFETCH(int, token);
    const Parsed parsed(markdown);
    const QTextCharFormat format = formatOf(Inline::render(parsed.first(), m_styles), run);
    // For these rows the property itself must be absent. A foreground set to the same colour as
    // the paragraph would look right here but would stop the run from following the paragraph's
    // colour.
    if (token < 0) {
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        return;
    }
    QCOMPARE(format.foreground().color(), m_styles.colors[Token(token)]);
}

void TestMarkdownViews::intents()
{
    // One paragraph covers nested marks on a single run (x is italic, bold, struck out and code at
    // once), strong text inside a link, and both kinds of line break. The two spaces after "a" are
    // what make the first break a hard one.
    const Parsed parsed(QStringLiteral("***~~`x`~~*** [**y**](https://e.org) a  \nb\nc"));
    const Inline::Runs runs = Inline::render(parsed.first(), m_styles);
    const QTextCharFormat x = formatOf(runs, QStringLiteral("x"));
    QVERIFY(x.fontItalic());
    QCOMPARE(x.fontWeight(), int(QFont::Bold));
    QVERIFY(x.fontStrikeOut());
    QVERIFY(x.fontFixedPitch());
    QCOMPARE(x.background().color(), m_styles.colors[Token::hover]);
    const QTextCharFormat y = formatOf(runs, QStringLiteral("y"));
    QCOMPARE(y.fontWeight(), int(QFont::Bold));
    QVERIFY(y.isAnchor());
    // Joined back together, since breaks may sit in runs of their own and could not be looked up
    // by the words around them.
    QString text;
    for (const Inline::Run &run : runs)
        text += run.text;
    // A hard break is a line break, a soft one a space.
    QVERIFY(text.endsWith(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b c")));
}

void TestMarkdownViews::links_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("href"); // empty: inert

    QTest::newRow("web") << "[a](https://e.org/x?y=1)" << "https://e.org/x?y=1";
    // A bare address in running text becomes a link without any brackets.
    QTest::newRow("autolink") << "see https://e.org/p" << "https://e.org/p";
    // An address in angle brackets holds no scheme, so the mailto: prefix has to be added for the
    // link to be usable.
    QTest::newRow("mail") << "<someone@e.org>" << "mailto:someone@e.org";
    QTest::newRow("file") << "[a](file:///etc/passwd)" << "";
    QTest::newRow("local path") << "[a](/usr/bin/x)" << "";
    // Inert like the file and local path rows: a web or mail scheme is what earns a link its
    // anchor.
    QTest::newRow("own scheme") << "[a](vantoly://ask)" << "";
    QTest::newRow("empty destination") << "[a]()" << "";
}

void TestMarkdownViews::links()
{
    QFETCH(QString, markdown);
    QFETCH(QString, href);
    const Parsed parsed(markdown);
    // Stays empty when no run is an anchor, which is how the inert rows match their empty href. If
    // there are several anchors the last one is kept, so each row holds at most one link.
    QString found;
    for (const Inline::Run &run : Inline::render(parsed.first(), m_styles)) {
        if (run.format.isAnchor())
            found = run.format.anchorHref();
    }
    QCOMPARE(found, href);
}

void TestMarkdownViews::images()
{
    // The image is replaced by its alternative text in brackets, and by the word "image" when that
    // text is empty. The space between the two images survives as ordinary text.
    const Parsed parsed(QStringLiteral("![a diagram](https://e.org/d.png) ![](x.png)"));
    QString text;
    for (const Inline::Run &run : Inline::render(parsed.first(), m_styles))
        text += run.text;
    QCOMPARE(text, QStringLiteral("[a diagram] [image]"));
}

void TestMarkdownViews::markers_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("texts"); // a task box reads as "☑ <task>" or "☐ <task>"

    QTest::newRow("bullets") << "- a\n- b" << QStringList{"•", "•"};
    // The first item sets the start and the rest count up from it, whatever number they were
    // written with: the written 7 becomes 5.
    QTest::newRow("starts at 3") << "3. a\n4. b\n7. c" << QStringList{"3.", "4.", "5."};
    QTest::newRow("starts at 0") << "0. a\n1. b" << QStringList{"0.", "1."};
    // The box takes the place of the number, yet the item still counts, so the second item reads
    // "2." and not "1.".
    QTest::newRow("task in a numbered list shows its box") << "1. [x] a\n2. b\n3. [ ] c" << QStringList{"☑ a", "2.", "☐ c"};
    // The box is named after the task's first paragraph with its markup removed: "buy *milk*"
    // reads "buy milk", and the second paragraph "more" is left out.
    QTest::newRow("tasks") << "- [ ] buy *milk*\n- [X] b\n\n  more" << QStringList{"☐ buy milk", "☑ b"};
}

void TestMarkdownViews::markers()
{
    QFETCH(QString, markdown);
    QFETCH(QStringList, texts);
    const Parsed parsed(markdown);
    const BlockView view(parsed.first(), DocScale::doc, m_styles);
    auto *list = qobject_cast<MarkdownList *>(view.content());
    QVERIFY(list);
    QStringList found;
    // Limited to direct children so that labels deeper inside the items' own content are not
    // mistaken for markers.
    for (QLabel *label : list->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
        // A task's marker is a picture with no text to compare, so its state and name are read
        // through the accessibility interface, the way a screen reader would get them.
        if (read->role() == QAccessible::CheckBox) {
            QVERIFY(!label->pixmap().isNull());
            // Checkable and read-only together: the box reports a state, but the reader cannot
            // change it.
            QVERIFY(read->state().checkable && read->state().readOnly);
            found.append((read->state().checked ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) +
                         read->text(QAccessible::Name));
        } else
            found.append(label->text());
    }
    QCOMPARE(found, texts);
}

void TestMarkdownViews::codeBlock_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("shown");

    // The parser hands over code with a newline after its last line. Exactly one is removed, as it
    // would otherwise show as an empty line; in the next row the second newline is the author's
    // own empty line and stays.
    QTest::newRow("one trailing newline dropped") << "```\na\nb\n```" << "a\nb";
    QTest::newRow("two: one empty line stays") << "```swift\na\n\n```" << "a\n";
    QTest::newRow("indented") << "    x\n    y" << "x\ny";
}

void TestMarkdownViews::codeBlock()
{
    QFETCH(QString, markdown);
    QFETCH(QString, shown);
    const Parsed parsed(markdown);
    const BlockView view(parsed.first(), DocScale::doc, m_styles);
    // Found by type anywhere below the block, which works because a document-scale block shows its
    // text in an InlineText. A chat-scale block would have a DrawnText instead.
    auto *text = view.findChild<InlineText *>();
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), shown);
    // Code lines keep their length, and the SideScroll around them is what makes a long one
    // reachable.
    QCOMPARE(text->lineWrapMode(), QTextEdit::NoWrap);
    auto *scroller = view.findChild<SideScroll *>();
    QVERIFY(scroller);
    // The code's surface shows through the scrolled content.
    QVERIFY(!scroller->widget()->autoFillBackground());
}

void TestMarkdownViews::blocks()
{
    const QString text = QStringLiteral("---\ntitle: x\n---\n# Title\n\nPara\n\n> quoted\n\n***\n\n<div>raw</div>\n\n@chart(x)");
    MarkdownView view(text, DocScale::doc, m_styles);
    // Six blocks: heading, paragraph, quote, rule, raw HTML and the @chart line. The front matter
    // between the first two "---" lines is not counted.
    QCOMPARE(view.blockCount(), 6);
    QStringList texts;
    for (const InlineText *shown : view.findChildren<InlineText *>())
        texts.append(shown->toPlainText());
    // One text fewer than there are blocks, because the rule has none. Raw HTML and the @chart
    // line are shown as the characters written, not interpreted.
    QCOMPARE(texts, (QStringList{"Title", "Para", "quoted", "<div>raw</div>", "@chart(x)"}));
    view.resize(400, view.heightForWidth(400));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.findChildren<InlineText *>().front()->height() > 0);

    // Empty text must give a view with no blocks, not one empty paragraph.
    MarkdownView empty(QString(), DocScale::chat, m_styles);
    QCOMPARE(empty.blockCount(), 0);
}

void TestMarkdownViews::table()
{
    // The last row has one cell where the header has two, to exercise the padding of short rows.
    // Cells are listed row by row, header first.
    const Parsed parsed(QStringLiteral("| Name | Notes |\n|:--|--:|\n| a | **b** `c` |\n| only |\n"));
    TableView view(parsed.first(), DocScale::doc, m_styles);
    QStringList cells;
    for (const InlineText *cell : view.findChildren<InlineText *>())
        cells.append(cell->toPlainText());
    // Shorter rows get empty cells, so the grid stays rectangular.
    QCOMPARE(cells, (QStringList{"Name", "Notes", "a", "b c", "only", ""}));
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // In documents the table takes the whole width.
    QTRY_COMPARE(view.grid()->columnEdges().last(), view.scroller()->viewport()->width());
    // As the last column edge meets the viewport's right side, nothing is left to scroll to.
    QVERIFY(!view.scroller()->more());
}

void TestMarkdownViews::tableScrolls()
{
    const QString word = QStringLiteral("unbreakablelongword");
    // arg() replaces every %1, so each header cell holds the word twice with no place to break.
    // Three such cells cannot shrink to 200 pixels, which forces the scrolling case.
    const Parsed parsed(QStringLiteral("| %1%1 | %1%1 | %1%1 |\n|---|---|---|\n").arg(word));
    TableView view(parsed.first(), DocScale::chat, m_styles);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<int> &edges = view.grid()->columnEdges();
    // Edges include the left side of the first column, so three columns have four of them, and the
    // last is the full width of the table.
    QCOMPARE(edges.size(), 4);
    QVERIFY(edges.last() > view.scroller()->viewport()->width());
    QVERIFY(view.scroller()->more());
    // more() tells whether content remains beyond the visible part, so it has to turn false once
    // the bar is at its end.
    view.scroller()->horizontalScrollBar()->setValue(view.scroller()->horizontalScrollBar()->maximum());
    QVERIFY(!view.scroller()->more());
}

void TestMarkdownViews::designCard_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");

    QTest::newRow("labelled link, query and fragment kept")
        << "[mock](https://www.figma.com/file/abc?node-id=1#f)" << "https://www.figma.com/file/abc?node-id=1#f" << true;
    // The link is inside the list's item, so the card is not the block's own content; the test
    // finds it by searching all descendants.
    QTest::newRow("in a list item") << "- https://figma.com/design/x" << "https://figma.com/design/x" << true;
    // The card still appears for a scheme that may not be opened, but its button is disabled.
    QTest::newRow("not a web address: shown, never opened") << "<ftp://figma.com/file/x>" << "ftp://figma.com/file/x"
                                                            << false;
}

void TestMarkdownViews::designCard()
{
    QFETCH(QString, markdown);
    QFETCH(QString, url);
    QFETCH(bool, opens);
    const Parsed parsed(markdown);
    const BlockView view(parsed.first(), DocScale::doc, m_styles);
    auto *card = view.findChild<DesignCard *>();
    QVERIFY(card);
    QCOMPARE(card->url(), QUrl(url));
    auto *open = card->findChild<PushButton *>();
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("Open in Figma"));
    QCOMPARE(open->isEnabled(), opens);
}

namespace {

//! Where character \a position of \a text's first paragraph is drawn, in the widget,
//! halfway down its line.
QPoint pointAt(const DrawnText &text, int position)
{
    // position counts from the start of the document while the layout counts from the start of its
    // block, hence the subtraction. The document must already be laid out at its final width,
    // otherwise there is no line to find, so callers resize and show the widget first.
    const QTextBlock block = text.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QPointF at = block.layout()->position() + text.contentsRect().topLeft();
    // cursorToX gives the character's left edge. One pixel further in keeps the point on that
    // character, and near enough to its left edge that a press there puts the cursor before it.
    return QPointF(at.x() + line.cursorToX(position - block.position()) + 1, at.y() + line.y() + line.height() / 2).toPoint();
}

void moveHeld(QWidget *widget, const QPoint &point)
{
    // A move has no button of its own, so the changed button is NoButton, while the held buttons
    // name the left one. A widget tells a drag from plain hovering by the held buttons.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

//! The widget as it paints itself, on a clear image.
QImage painted(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, so the image holds what the
    // widget itself draws and untouched pixels stay transparent.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

void TestMarkdownViews::drawnMatchesBrowsed_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("width"); // 0: its natural width

    QTest::newRow("wrapped inline markup")
        << "Some *emphasis*, **strong** and `code` with a [link](https://e.org) that wraps over several lines here."
        << true << 170;
    QTest::newRow("hard break, one line") << "first  \nsecond ~~struck~~" << true << 0;
    QTest::newRow("code, never wrapped") << "int main() {\n    return 0; // and a long comment after it\n}" << false << 120;
}

// Gives an InlineText and a DrawnText the same runs and look, then requires equal size answers
// before equal pixels. A difference in measuring thus fails with a number before it shows up as an
// image that does not match.
void TestMarkdownViews::drawnMatchesBrowsed()
{
    QFETCH(QString, markdown);
    QFETCH(bool, wrap);
    QFETCH(int, width);
    const Parsed parsed(markdown);
    // The code row skips the parser: its text goes in as a single run with no format, and is laid
    // out with the code font, no extra line spacing and 13-pixel margins.
    const Inline::Runs runs = wrap ? Inline::render(parsed.first(), m_styles) : Inline::Runs{{markdown, {}}};
    const MarkdownScaleStyle &chat = m_styles.chat;
    const TextLook look{wrap ? chat.paragraph : chat.code, chat.paragraphColor, wrap ? chat.lineSpacing : 0, wrap,
                        wrap ? QMargins() : QMargins(13, 13, 13, 13)};
    InlineText browsed(runs, look);
    DrawnText drawn(runs, look);
    QCOMPARE(drawn.naturalWidth(), browsed.naturalWidth());
    QCOMPARE(drawn.hasHeightForWidth(), browsed.hasHeightForWidth());
    QCOMPARE(drawn.sizeHint(), browsed.sizeHint());
    QCOMPARE(drawn.minimumSizeHint(), browsed.minimumSizeHint());
    // Zero stands for the natural width, the narrowest at which the text needs no wrapping. Both
    // widgets were just found to agree on it, so either may supply it.
    if (width == 0)
        width = browsed.naturalWidth();
    QCOMPARE(drawn.heightForWidth(width), browsed.heightForWidth(width));
    // Unwrapped text has the same height at any width, so its size hint gives the height; wrapped
    // text has to be asked for the height at this width.
    const QSize size(width, wrap ? browsed.heightForWidth(width) : browsed.sizeHint().height());
    for (QWidget *text : {static_cast<QWidget *>(&browsed), static_cast<QWidget *>(&drawn)}) {
        text->resize(size);
        text->show();
        QVERIFY(QTest::qWaitForWindowExposed(text));
    }
    QCOMPARE(painted(drawn), painted(browsed));
}

void TestMarkdownViews::drawnSelects_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("selected");

    // Positions 2 and 13 in "alpha beta gamma" fall before the "p" of alpha and before the first
    // "m" of gamma, so the selection is characters 2 to 12: "pha beta ga".
    QTest::newRow("drag") << "drag" << "pha beta ga";
    QTest::newRow("drag backwards") << "drag back" << "pha beta ga";
    QTest::newRow("double click takes the word") << "double" << "beta";
    QTest::newRow("shift click extends") << "shift" << "pha beta ga";
    // The hard break is held as a line separator character, but selected text gives it back as a
    // newline.
    QTest::newRow("select all keys") << "all" << "alpha beta gamma\nline two";
    QTest::newRow("a click clears") << "click" << "";
}

void TestMarkdownViews::drawnSelects()
{
    QFETCH(QString, gesture);
    QFETCH(QString, selected);
    const Parsed parsed(QStringLiteral("alpha beta gamma  \nline two"));
    DrawnText text(Inline::render(parsed.first(), m_styles),
                   {m_styles.chat.paragraph, m_styles.chat.paragraphColor, m_styles.chat.lineSpacing, true, {4, 4, 4, 4}});
    text.resize(400, text.heightForWidth(400));
    text.show();
    QVERIFY(QTest::qWaitForWindowExposed(&text));
    // Every gesture starts with "alp" already selected, so it must replace or clear an earlier
    // selection. Without this the row that expects a click to clear would pass on a widget that
    // ignores clicks.
    text.select(0, 3);
    const QPoint from = pointAt(text, 2);
    const QPoint to = pointAt(text, 13);
    if (gesture == QLatin1String("drag") || gesture == QLatin1String("drag back")) {
        const bool back = gesture == QLatin1String("drag back");
        QTest::mousePress(&text, Qt::LeftButton, {}, back ? to : from);
        moveHeld(&text, back ? from : to);
        QTest::mouseRelease(&text, Qt::LeftButton, {}, back ? from : to);
    } else if (gesture == QLatin1String("double")) {
        // Position 8 is the "t" in the middle of beta, so the selection has to grow in both
        // directions to cover the word.
        QTest::mouseDClick(&text, Qt::LeftButton, {}, pointAt(text, 8));
    } else if (gesture == QLatin1String("shift")) {
        // The plain click sets the fixed end at position 2; the click with Shift then moves the
        // other end to 13.
        QTest::mouseClick(&text, Qt::LeftButton, {}, from);
        QTest::mouseClick(&text, Qt::LeftButton, Qt::ShiftModifier, to);
    } else if (gesture == QLatin1String("all")) {
        QTest::mouseClick(&text, Qt::LeftButton, {}, from);
        QTest::keySequence(&text, QKeySequence::SelectAll);
    } else {
        QTest::mouseClick(&text, Qt::LeftButton, {}, from);
    }
    QCOMPARE(text.selectedText(), selected);
    // A known value on the clipboard shows that copying with nothing selected leaves it alone and
    // does not overwrite it with an empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(&text, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), selected.isEmpty() ? QStringLiteral("before") : selected);
    // Assistive tools read the same text and selection.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&text);
    QVERIFY(accessible && accessible->textInterface());
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    int start = 0;
    int end = 0;
    accessible->textInterface()->selection(0, &start, &end);
    // The accessible text keeps the line separator that selectedText() turns into a newline, so it
    // is converted before the two are compared.
    QCOMPARE(accessible->textInterface()->text(start, end).replace(QChar::LineSeparator, u'\n'), selected);
}

void TestMarkdownViews::drawnLinks_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("opened");

    const QString two = QStringLiteral("see [one](https://e.org/1) and [two](https://e.org/2) here");
    QTest::newRow("click opens") << two << "click two" << QStringList{"https://e.org/2"};
    // The press lands on the link and the release well past it. Opening must depend on the whole
    // gesture, not just on where it began.
    QTest::newRow("a drag from a link selects, never opens") << two << "drag" << QStringList{};
    QTest::newRow("inert link shows, never opens") << "[f](file:///etc/passwd) x" << "click f" << QStringList{};
    QTest::newRow("tab reaches a link, enter opens it") << two << "tab tab enter" << QStringList{"https://e.org/2"};
    // Two Tabs reach the second link and Shift+Tab returns to the first, so Enter opens address 1.
    QTest::newRow("shift tab goes back") << two << "tab tab backtab enter" << QStringList{"https://e.org/1"};
}

void TestMarkdownViews::drawnLinks()
{
    QFETCH(QString, markdown);
    QFETCH(QString, gesture);
    QFETCH(QStringList, opened);
    TestSupport::UrlSink sink;
    // Sends what would open in the browser or another program to the sink, which records it. The
    // file scheme is caught as well, so that opening an inert link would show up as a recorded
    // address.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    // Created after the sink, so it runs first and no handler is left pointing at a destroyed
    // object, even when a failed check returns early.
    const auto unset = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    });
    const Parsed parsed(markdown);
    QWidget window;
    auto *text = new DrawnText(Inline::render(parsed.first(), m_styles),
                               {m_styles.chat.paragraph, m_styles.chat.paragraphColor, 0, true, {}}, &window);
    // Somewhere for the focus to go once Tab has passed the text's links. It is placed below the
    // text so that it does not cover it.
    auto *after = new QLineEdit(&window);
    after->move(0, 100);
    text->resize(400, text->heightForWidth(400));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString plain = text->toPlainText();
    if (gesture.startsWith(QLatin1String("click "))) {
        // The part after "click " is looked up in the plain text, where the link syntax is gone:
        // "two" starts at 12 in "see one and two here".
        const int at = int(plain.indexOf(gesture.mid(6)));
        QVERIFY(at >= 0);
        QTest::mouseClick(text, Qt::LeftButton, {}, pointAt(*text, at + 1));
    } else if (gesture == QLatin1String("drag")) {
        const int at = int(plain.indexOf(QStringLiteral("two")));
        QTest::mousePress(text, Qt::LeftButton, {}, pointAt(*text, at + 1));
        // From 13 to 18, which selects "wo he": it starts inside the link and ends in the plain
        // text after it.
        moveHeld(text, pointAt(*text, at + 6));
        QTest::mouseRelease(text, Qt::LeftButton, {}, pointAt(*text, at + 6));
        QVERIFY(!text->selectedText().isEmpty());
    } else {
        // A click on "see" gives the text the keyboard focus without touching a link, so the first
        // Tab goes to the first link.
        QTest::mouseClick(text, Qt::LeftButton, {}, pointAt(*text, 1));
        QTRY_VERIFY(text->hasFocus());
        for (const QString &key : gesture.split(u' ')) {
            if (key == QLatin1String("tab"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else if (key == QLatin1String("backtab"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(text, Qt::Key_Return);
        }
        // Past its last link, Tab leaves the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
    }
    QStringList urls;
    for (const QUrl &url : sink.opened)
        urls.append(url.toString());
    QCOMPARE(urls, opened);
}

void TestMarkdownViews::repliesAreDrawn()
{
    const QString text = QStringLiteral("# Title\n\nPara\n\n- item\n\n```\ncode\n```\n\n| a | b |\n|---|---|\n| c |\n");
    MarkdownView reply(text, DocScale::chat, m_styles);
    QStringList texts;
    for (const DrawnText *shown : reply.findChildren<DrawnText *>())
        texts.append(shown->toPlainText());
    // At chat scale headings, paragraphs, list items, code and table cells all come out as
    // DrawnText, in reading order. The last, empty entry is the cell added to the table's short
    // row.
    QCOMPARE(texts, (QStringList{"Title", "Para", "item", "code", "a", "b", "c", ""}));
    QVERIFY(reply.findChildren<InlineText *>().isEmpty());
    // Index 3 is the code block in the list checked above. Its lines do not wrap, so its height
    // does not depend on its width.
    const DrawnText *code = reply.findChildren<DrawnText *>().at(3);
    QVERIFY(!code->hasHeightForWidth());
    reply.resize(300, reply.heightForWidth(300));
    reply.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reply));
    // Each wrapping text must be given exactly the height its final width asks for; less would cut
    // off lines and more would leave gaps.
    for (const DrawnText *shown : reply.findChildren<DrawnText *>()) {
        if (shown->hasHeightForWidth())
            QCOMPARE(shown->height(), shown->heightForWidth(shown->width()));
    }
}

int main(int argc, char *argv[])
{
    // Has to run before the application object exists, as Qt WebEngine needs its set-up done by
    // then. QTEST_MAIN would build the application first, which is why main is written out.
    prepareWebEngine();
    QApplication app(argc, argv);
    TestMarkdownViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_markdown_views.moc"
