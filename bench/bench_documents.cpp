// Times the document rules on a generated 1 MB markdown document of 5,000 top-level
// blocks of every common kind, against a version with 50 blocks changed: the median
// CPU time of splitting into blocks (parse included), of the block and line diffs.
//
//   bench_documents [runs]

#include "core/markdown/block_diff.h"
#include "core/markdown/doc_blocks.h"
#include "core/markdown/line_diff.h"

#include "thread_time.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr int blockCount = 5'000;
constexpr int changedBlocks = 50;
constexpr qsizetype targetSize = 1 << 20;

//! Block \a i of the document, about 200 bytes, its kind chosen by \a i.
QString block(int i, const QString &tag)
{
    const QString words = QStringLiteral("Tiered discounts for the storefront, shown before the cart and never after, %1 %2.")
                              .arg(i)
                              .arg(tag);
    switch (i % 8) {
    case 0:
        return QStringLiteral("## Section %1 %2").arg(i).arg(tag);
    case 1:
        return words + QLatin1Char(' ') + words;
    case 2:
        return QStringLiteral("- %1\n- second item %2\n  - nested %2").arg(words).arg(i);
    case 3:
        return QStringLiteral("> %1\n> %1").arg(words);
    case 4:
        return QStringLiteral("```\nlet price = base * (1 - tier.discount) // %1\n\nreturn price\n```").arg(i);
    case 5:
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
        plain.append(block(i, QString()));
        blocks.append(block(i, changedEvery && i % changedEvery == 7 ? QStringLiteral("changed") : QString()));
    }
    const qsizetype missing = std::max<qsizetype>(0, targetSize - plain.join(QStringLiteral("\n\n")).size());
    const qsizetype perBlock = missing / (blockCount / 8) + 1;
    for (int i = 1; i < blockCount; i += 8)
        blocks[i] += QLatin1Char(' ') + QString(perBlock, QLatin1Char('x'));
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    const QString old = document(0);
    const QString changed = document(blockCount / changedBlocks);

    QTextStream out(stdout);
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
    return sink > 0 ? 0 : 1;
}
