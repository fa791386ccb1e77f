// Parses a generated 1 MB markdown document of 5,000 blocks (headings, paragraphs with
// inline markup, lists, code, quotes, tables), with block directives off and on, and
// builds, lays out and paints MarkdownView over parts of it. Prints the median of
// several rounds for each.

#include "core/markdown/markdown_document.h"
#include "views/markdown/markdown_styles.h"
#include "views/markdown/markdown_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int blockCount = 5'000;
// Odd, so the median is the fourth shortest of seven measured times.
constexpr int rounds = 7;

QString block(int i)
{
    // The default takes the remainders 5 to 9, so half of all blocks are paragraphs and each other
    // kind makes up a tenth.
    switch (i % 10) {
    case 0:
        return QStringLiteral("## Section %1\n").arg(i);
    case 1:
        return QStringLiteral("- [x] item %1 with **bold** text\n- [ ] another item\n- a third item with `code`\n").arg(i);
    case 2:
        // One arg() fills every %1, so the name and its uses get the same number.
        return QStringLiteral("```cpp\nint value%1 = compute(%1);\nreturn value%1 * 2;\n```\n").arg(i);
    case 3:
        return QStringLiteral("> A quoted remark number %1, kept short.\n").arg(i);
    case 4:
        return QStringLiteral("| Name | Value |\n|---|---|\n| a%1 | %1 |\n| b | c |\n").arg(i);
    default:
        return QStringLiteral("Paragraph %1 holds *emphasis*, **strong text**, a [link](https://example.org/%1), "
                              "`inline code` and plain words to fill the line up to a realistic length for a "
                              "document written by a team, about two lines on screen.\n")
            .arg(i);
    }
}

QString documentText(int blocks)
{
    QString text;
    // A block ends with its own line break, and the one added here makes a blank line. Without it
    // the five paragraphs in a row would run together into one, and the text would have fewer
    // blocks than asked for.
    for (int i = 0; i < blocks; ++i)
        text += block(i) + u'\n';
    return text;
}

// Times whole calls by the wall clock, including the destruction of whatever the function builds
// inside itself.
double median(std::function<void()> run)
{
    QList<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString text = documentText(blockCount);
    out << "document: " << text.toUtf8().size() / 1024 << " KiB, " << blockCount << " blocks\n";

    int parsed = 0;
    // The operands of << are evaluated from left to right since C++17, so median() has run and set
    // the count before it is printed. Printing it also keeps the parse result in use.
    out << "parse, directives off: "
        << median([&] { parsed = int(Markdown::Document(text).blocks().size()); }) << " ms (" << parsed
        << " top-level blocks)\n";
    out << "parse, directives on:  "
        << median([&] { parsed = int(Markdown::Document(text, Markdown::Document::Directives::on).blocks().size()); })
        << " ms\n";

    const MarkdownStyles styles = MarkdownStyles::build(Appearance::light);
    for (const int blocks : {50, 500}) {
        // The text is made outside the timed function, so only the view's own work is measured.
        // The two sizes, ten times apart, show how the cost grows.
        const QString part = documentText(blocks);
        out << "MarkdownView of " << blocks << " blocks, built, laid out at 800 px and painted: "
            << median([&] {
                   MarkdownView view(part, DocScale::doc, styles);
                   // The view gets its full height for this width, so all of its blocks are laid
                   // out.
                   view.resize(800, view.heightForWidth(800));
                   // Only 1,000 pixels high, so painting is cut off there while the layout covers
                   // the whole part.
                   QPixmap canvas(800, 1000);
                   view.render(&canvas);
               })
            << " ms\n";
    }
    return 0;
}
