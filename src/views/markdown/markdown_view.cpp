#include "views/markdown/markdown_view.h"

#include "core/markdown/front_matter.h"
#include "views/markdown/block_view.h"
#include "views/markdown/height_guess.h"
#include "views/markdown/markdown_styles.h"

MarkdownView::MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : LazyColumn(parent)
    , m_document(parse(markdown))
{
    const MarkdownScaleStyle &look = styles.at(scale);
    setSpacing(look.blockSpacing);
    // The source lines of each block, to guess its height until it is built.
    const QStringList lines = Markdown::dropFrontMatter(markdown).split(u'\n');
    const QList<Markdown::Node> blocks = m_document.blocks();
    QStringList keys;
    QStringList sources;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        keys.append(QString::number(i));
        const std::optional<Markdown::SourceRange> range = blocks[i].range();
        sources.append(range ? lines.mid(range->start.line - 1, range->end.line - range->start.line + 1).join(u'\n')
                             : QString());
    }
    setItems(
        keys,
        [this, blocks, scale, &styles](qsizetype i) { return new BlockView(blocks[i], scale, styles, this); },
        [sources, guess = HeightGuess(look.paragraph, look.lineSpacing)](qsizetype i, int width) {
            return guess(sources[i], width);
        });
}

Markdown::Document MarkdownView::parse(const QString &markdown)
{
    return Markdown::Document(Markdown::dropFrontMatter(markdown), Markdown::Document::Directives::on);
}
