#include "views/controls/push_button.h"
#include "views/markdown/block_view.h"
#include "views/markdown/design_card.h"
#include "views/markdown/inline.h"
#include "views/markdown/inline_text.h"
#include "views/markdown/markdown_list.h"
#include "views/markdown/markdown_styles.h"
#include "views/markdown/markdown_view.h"
#include "views/markdown/side_scroll.h"
#include "views/markdown/table_layout.h"
#include "views/markdown/table_view.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "../../support/web_engine_test.h"

using Color::Token;
using Markdown::Document;

namespace {

//! The first block of \a text, parsed as the view parses it.
struct Parsed
{
    explicit Parsed(const QString &text) : document(MarkdownView::parse(text)) {}
    Markdown::Node first() const { return document.blocks().front(); }
    Document document;
};

//! The runs of the first block's inline text that hold \a text.
QTextCharFormat formatOf(const Inline::Runs &runs, const QString &text)
{
    for (const Inline::Run &run : runs) {
        if (run.text == text)
            return run.format;
    }
    return {};
}

} // namespace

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

private:
    MarkdownStyles m_styles = MarkdownStyles::build(Appearance::light);
};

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
    QTest::newRow("no columns measured") << QList<qreal>{0, 0} << narrow << 500.0 << true << QList<qreal>{0, 0};
    QTest::newRow("fits, filled in proportion") << natural << narrow << 600.0 << true << QList<qreal>{150, 450};
    QTest::newRow("fits, not filled") << natural << narrow << 600.0 << false << natural;
    QTest::newRow("exactly fits") << natural << narrow << 400.0 << true << natural;
    // Too wide by 100: each column gives in proportion to its distance from its low width.
    QTest::newRow("shrinks to W") << natural << narrow << 300.0 << true << QList<qreal>{50 + 50 * 150.0 / 250, 100 + 200 * 150.0 / 250};
    QTest::newRow("low widths reach W: capped natural")
        << QList<qreal>{100, 500} << QList<qreal>{80, 300} << 380.0 << true << QList<qreal>{100, 300};
    QTest::newRow("the cap never goes below the low width")
        << QList<qreal>{260, 600} << QList<qreal>{100, 250} << 200.0 << false << QList<qreal>{240, 250};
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
    for (qsizetype i = 0; i < widths.size(); ++i)
        QVERIFY2(qAbs(widths[i] - expected[i]) < 1e-9, qPrintable(QString::number(widths[i])));
}

void TestMarkdownViews::colours_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("token"); // -1: no colour of its own

    QTest::newRow("link inside strong is ink") << "**a [l](https://e.org) b**" << "l" << int(Token::ink);
    QTest::newRow("strong inside link is the link's") << "[a **b** c](https://e.org)" << "b" << int(Token::brandText);
    QTest::newRow("code inside link is the link's") << "[`c`](https://e.org)" << "c" << int(Token::brandText);
    QTest::newRow("code alone is ink") << "x `c`" << "c" << int(Token::ink);
    QTest::newRow("emphasis keeps the paragraph's") << "*e*" << "e" << -1;
    QTest::newRow("strikethrough keeps the paragraph's") << "~~s~~" << "s" << -1;
    QTest::newRow("inert link keeps the paragraph's") << "[f](file:///etc/passwd)" << "f" << -1;
}

void TestMarkdownViews::colours()
{
    QFETCH(QString, markdown);
    QFETCH(QString, run);
    QFETCH(int, token);
    const Parsed parsed(markdown);
    const QTextCharFormat format = formatOf(Inline::render(parsed.first(), m_styles), run);
    if (token < 0) {
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        return;
    }
    QCOMPARE(format.foreground().color(), m_styles.colors[Token(token)]);
}

void TestMarkdownViews::intents()
{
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
    QTest::newRow("autolink") << "see https://e.org/p" << "https://e.org/p";
    QTest::newRow("mail") << "<someone@e.org>" << "mailto:someone@e.org";
    QTest::newRow("file") << "[a](file:///etc/passwd)" << "";
    QTest::newRow("local path") << "[a](/usr/bin/x)" << "";
    QTest::newRow("own scheme") << "[a](vantoly://ask)" << "";
    QTest::newRow("empty destination") << "[a]()" << "";
}

void TestMarkdownViews::links()
{
    QFETCH(QString, markdown);
    QFETCH(QString, href);
    const Parsed parsed(markdown);
    QString found;
    for (const Inline::Run &run : Inline::render(parsed.first(), m_styles)) {
        if (run.format.isAnchor())
            found = run.format.anchorHref();
    }
    QCOMPARE(found, href);
}

void TestMarkdownViews::images()
{
    const Parsed parsed(QStringLiteral("![a diagram](https://e.org/d.png) ![](x.png)"));
    QString text;
    for (const Inline::Run &run : Inline::render(parsed.first(), m_styles))
        text += run.text;
    QCOMPARE(text, QStringLiteral("[a diagram] [image]"));
}

void TestMarkdownViews::markers_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("texts"); // a task box shows as "☑" or "☐"

    QTest::newRow("bullets") << "- a\n- b" << QStringList{"•", "•"};
    QTest::newRow("starts at 3") << "3. a\n4. b\n7. c" << QStringList{"3.", "4.", "5."};
    QTest::newRow("starts at 0") << "0. a\n1. b" << QStringList{"0.", "1."};
    QTest::newRow("task in a numbered list shows its box") << "1. [x] a\n2. b\n3. [ ] c" << QStringList{"☑", "2.", "☐"};
    QTest::newRow("tasks") << "- [ ] a\n- [X] b" << QStringList{"☐", "☑"};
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
    for (QLabel *label : list->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (!label->pixmap().isNull())
            found.append(label->accessibleName() == QStringLiteral("Done") ? QStringLiteral("☑") : QStringLiteral("☐"));
        else
            found.append(label->text());
    }
    QCOMPARE(found, texts);
}

void TestMarkdownViews::codeBlock_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("shown");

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
    auto *text = view.findChild<InlineText *>();
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), shown);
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
    QCOMPARE(view.blockCount(), 6);
    QStringList texts;
    for (const InlineText *shown : view.findChildren<InlineText *>())
        texts.append(shown->toPlainText());
    QCOMPARE(texts, (QStringList{"Title", "Para", "quoted", "<div>raw</div>", "@chart(x)"}));
    view.resize(400, view.heightForWidth(400));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.findChildren<InlineText *>().front()->height() > 0);

    MarkdownView empty(QString(), DocScale::chat, m_styles);
    QCOMPARE(empty.blockCount(), 0);
}

void TestMarkdownViews::table()
{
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
    QVERIFY(!view.scroller()->more());
}

void TestMarkdownViews::tableScrolls()
{
    const QString word = QStringLiteral("unbreakablelongword");
    const Parsed parsed(QStringLiteral("| %1%1 | %1%1 | %1%1 |\n|---|---|---|\n").arg(word));
    TableView view(parsed.first(), DocScale::chat, m_styles);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<int> &edges = view.grid()->columnEdges();
    QCOMPARE(edges.size(), 4);
    QVERIFY(edges.last() > view.scroller()->viewport()->width());
    QVERIFY(view.scroller()->more());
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
    QTest::newRow("in a list item") << "- https://figma.com/design/x" << "https://figma.com/design/x" << true;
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

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    TestMarkdownViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_markdown_views.moc"
