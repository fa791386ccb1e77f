// Times the document rules and pages on a generated 1 MB markdown document of 5,000
// top-level blocks of every common kind, against a version with 50 blocks changed: the
// median CPU time of splitting into blocks (parse included), of the block and line
// diffs, of the document page's first paint as editable blocks and as a diff; then,
// with block 2,500 open, the time from a key to its repaint while saves come back
// (median and 99th percentile), the redraw when a save comes back, and the resident
// memory of the open page. Offscreen, main thread.
//
//   bench_documents [runs]

#include "core/backend/backend.h"
#include "core/markdown/block_diff.h"
#include "core/markdown/doc_blocks.h"
#include "core/markdown/line_diff.h"
#include "core/project/project_model.h"
#include "views/documents/block_renderer.h"
#include "views/documents/doc_screen.h"
#include "views/documents/doc_styles.h"
#include "views/documents/editable_doc.h"
#include "views/markdown/markdown_styles.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

#include "thread_time.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringList>
#include <QTextStream>

namespace {

// A multiple of 8, the number of block kinds, so each kind comes up 625 times; the padding in
// document() counts on that share of paragraphs.
constexpr int blockCount = 5'000;
constexpr int changedBlocks = 50;
// Compared with QString sizes, which count UTF-16 units. The generated text is plain ASCII, so
// units and UTF-8 bytes are the same number.
constexpr qsizetype targetSize = 1 << 20;

//! Block \a i of the document, about 200 bytes, its kind chosen by \a i.
QString block(int i, const QString &tag)
{
    const QString words = QStringLiteral("Tiered discounts for the storefront, shown before the cart and never after, %1 %2.")
                              .arg(i)
                              .arg(tag);
    // Neighbouring blocks are of different kinds, so a blank line between them is enough to keep
    // them apart. The code and table kinds leave out the tag: a block meant to differ between
    // versions must not fall on 4 or 5.
    switch (i % 8) {
    case 0:
        return QStringLiteral("## Section %1 %2").arg(i).arg(tag);
    case 1:
        return words + QLatin1Char(' ') + words;
    case 2:
        // The words have their own markers filled in already, so the second arg() finds only the
        // %2 markers and puts the number in both places.
        return QStringLiteral("- %1\n- second item %2\n  - nested %2").arg(words).arg(i);
    case 3:
        return QStringLiteral("> %1\n> %1").arg(words);
    case 4:
        // The empty line is inside the fence, so it belongs to the code and does not end the
        // block.
        return QStringLiteral("```\nlet price = base * (1 - tier.discount) // %1\n\nreturn price\n```").arg(i);
    case 5:
        // The percent signs of the discounts are followed by a space, so arg() does not take them
        // for markers.
        return QStringLiteral("| Tier | Discount |\n|---|---:|\n| Silver %1 | 5 % |\n| Gold | 10 % |").arg(i);
    case 6:
        return QStringLiteral("1. %1\n2. %1").arg(words);
    default:
        return QStringLiteral("- [ ] %1\n- [x] done %2").arg(words).arg(i);
    }
}

//! The document, every \a changedEvery-th block changed (none for 0), padded to the
//! size by the same amount whatever changed.
QString document(int changedEvery)
{
    QStringList plain;
    QStringList blocks;
    for (int i = 0; i < blockCount; ++i) {
        // The untagged blocks are kept only to measure the padding, which must not depend on the
        // tags.
        plain.append(block(i, QString()));
        // The test for 0 comes first because a remainder by 0 is undefined. With a step of 100 the
        // tag goes to blocks 7, 107, 207 and so on to 4,907, which is 50 blocks. Their kinds
        // alternate between 7 and 3, and both of these print the tag, so each tagged block really
        // differs.
        blocks.append(block(i, changedEvery && i % changedEvery == 7 ? QStringLiteral("changed") : QString()));
    }
    const qsizetype missing = std::max<qsizetype>(0, targetSize - plain.join(QStringLiteral("\n\n")).size());
    // The division rounds down, so one more character per paragraph makes sure the target is
    // reached: 1,000 missing characters over 625 paragraphs give 1 + 1 = 2 each, 1,250 in all.
    const qsizetype perBlock = missing / (blockCount / 8) + 1;
    // Starts at 1 and steps by 8 to meet only the paragraphs. Text added behind a closing code
    // fence or a table row would change the structure of the block instead of just its length.
    for (int i = 1; i < blockCount; i += 8)
        blocks[i] += QLatin1Char(' ') + QString(perBlock, QLatin1Char('x'));
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

//! The resident memory of the process, in MiB.
double residentMiB()
{
    // This file exists on Linux; where it cannot be opened the result is 0, and the memory figures
    // then mean nothing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

//! Runs the page's pending work and paints what changed, as the window would.
void settle()
{
    // Handling the first round of events can post new ones, such as the repaint that follows a
    // layout; the second call delivers those.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Takes a copy, so the caller's times keep their order. The index is the count times the part,
// rounded down and capped at the last element: of 300 times, 0.5 reads index 150 and 0.99 reads
// index 297, the third largest. The list must not be empty, or size() - 1 wraps around.
double percentile(std::vector<double> times, double part)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(double(times.size()) * part))];
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before the QApplication is made, since its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument that is not a number reads as 0 and is raised to 1, so the lists of times below
    // are never empty.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    const QString old = document(0);
    const QString changed = document(blockCount / changedBlocks);

    QTextStream out(stdout);
    // Adds up the results of the timed calls and decides the exit code, so the compiler cannot
    // drop the work as unused.
    qsizetype sink = 0;
    const double split = medianMilliseconds(runs, [&] { sink += DocBlocks(old).count(); });
    const double blocks = medianMilliseconds(runs, [&] { sink += BlockDiff::runs(old, changed).size(); });
    const double lines = medianMilliseconds(runs, [&] { sink += LineDiff::runs(old, changed).size(); });
    const DocBlocks parts(old);
    out << "document: " << old.toUtf8().size() << " bytes, " << parts.count() << " blocks; "
        << BlockDiff::runs(old, changed).size() << " block runs against the changed version\n";
    out << "median of " << runs << " runs, thread CPU ms\n";
    out << "split into blocks  " << split << "\n";
    out << "block diff         " << blocks << "\n";
    out << "line diff          " << lines << "\n";

    // Nothing here talks to a server; a closed address keeps the saves local.
    Backend::configureForTesting(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("bench"),
                                 QUrl(QStringLiteral("http://127.0.0.1:9")));
    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("DOC");
    project.members = {Member{QStringLiteral("me"), {Role::po}, true}};
    ProjectModel model(*Backend::offlineClient(QCoreApplication::instance()), project,
                       QStringLiteral("me"), QStringLiteral("me"), QStringLiteral("Me"));
    const QString fileId = QStringLiteral("doc");
    model.changeFiles({fileId}, [&](ProjectModel::Files &files) {
        FileRow row;
        row.id = fileId;
        row.name = QStringLiteral("notes.md");
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        files.insert(fileId, row);
    });
    model.changeVersions({fileId}, [&](ProjectModel::Versions &versions) {
        // The approved version holds the old text and the draft the changed one. The draft starts
        // as a copy, so the two differ only in number, status and content.
        Version first{fileId, 1, QStringLiteral("approved"), old, QStringLiteral("n"), QStringLiteral("Me"), QStringLiteral("2026-03-01"), {}};
        Version second = first;
        second.v = 2;
        second.status = QStringLiteral("draft");
        second.content = changed;
        versions.insert(fileId, {first, second});
    });
    const Styles styles = Styles::build(Appearance::light);
    const StoryStyles storyStyles = StoryStyles::build(Appearance::light);
    const DocStyles docStyles = DocStyles::build(Appearance::light);
    const MarkdownStyles markdownStyles = MarkdownStyles::build(Appearance::light);
    const QSize size(1200, 900);
    // Builds a new screen for every sample, so no widget carries laid-out or painted state over
    // from the last one. The screen goes out of scope inside the timed function, so tearing it
    // down counts too. With the default 11 runs it takes 5 samples, and never fewer than 3.
    const auto firstPaint = [&](bool changes) {
        return medianMilliseconds(std::max(3, runs / 2), [&] {
            DocScreen screen(styles, storyStyles, docStyles, model, nullptr, fileId, true, markdownRenderer(markdownStyles),
                             {std::nullopt, changes});
            screen.resize(size);
            screen.show();
            settle();
            screen.grab();
        });
    };
    const double documentPaint = firstPaint(false);
    const double diffPaint = firstPaint(true);

    // Read after the timed screens are gone but with the model and both texts in memory, so the
    // difference taken at the end is about the open page and the typing in it.
    const double before = residentMiB();
    DocScreen screen(styles, storyStyles, docStyles, model, nullptr, fileId, true, markdownRenderer(markdownStyles),
                     {std::nullopt, false});
    screen.resize(size);
    screen.show();
    settle();
    EditableDoc *document = screen.document();
    constexpr qsizetype typedBlock = 2'500;
    document->open(typedBlock);
    settle();
    QPlainTextEdit *field = document->field();
    // The field has to be in view, or typing would cause no painting and the key times would leave
    // it out. The settle() before gives the field its place in the layout first.
    screen.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)->ensureWidgetVisible(field);
    settle();
    field->moveCursor(QTextCursor::End);
    // The text as the autosave writes it, coming back from the server.
    const auto echo = [&] {
        // Puts the field's current text into the latest content in the model, so what comes back
        // agrees with what the editor shows.
        const QString saved = DocBlocks(model.latest(fileId)->content).replacing(typedBlock, field->toPlainText());
        model.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].last().content = saved; });
    };
    std::vector<double> keys;
    for (int i = 0; i < 300; ++i) {
        // Comes before the 25th key and every 25th after it, 12 times in 300. The call itself is
        // outside the measured span, but the work it leaves in the event queue is done in the
        // settle() of the key. At 4 % of the keys, such slow ones show in the 99th percentile and
        // hardly in the median.
        if (i % 25 == 24)
            echo();
        const double start = threadMilliseconds();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent() delivers at once and leaves ownership with the caller, so the events can
        // live on the stack.
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        settle();
        keys.push_back(threadMilliseconds() - start);
    }
    std::vector<double> redraws;
    bool caretKept = true;
    for (int i = 0; i < runs; ++i) {
        // A key typed beforehand, untimed, gives each returning save a text that is new to the
        // model.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QCoreApplication::sendEvent(field, &key);
        settle();
        const int caret = field->textCursor().position();
        // Unlike in the key loop, the clock starts before the echo, so the model change and the
        // redraw are both measured.
        const double start = threadMilliseconds();
        echo();
        settle();
        redraws.push_back(threadMilliseconds() - start);
        // Holds only if the same field widget is still open and its caret has not moved, in every
        // run; once false it stays false.
        caretKept = caretKept && document->field() == field && field->textCursor().position() == caret;
    }
    const double after = residentMiB();

    out << "DocScreen first paint, document  " << documentPaint << "\n";
    out << "DocScreen first paint, diff      " << diffPaint << "\n";
    out << "key to repaint in block 2,500, saves coming back: median " << percentile(keys, 0.5) << ", p99 "
        << percentile(keys, 0.99) << "\n";
    out << "redraw when a save comes back    " << percentile(redraws, 0.5) << (caretKept ? " (caret kept)" : " (caret lost)")
        << "\n";
    out << "resident memory: " << after << " MiB in all, " << after - before << " MiB for the open page\n";
    return sink > 0 ? 0 : 1;
}
