/*
 * Turns markdown into the items of a lazy column. parse() reads the text without its front matter,
 * and showBlocks() gives the column a key, a builder and a height guess for each top-level block.
 */
#include "views/markdown/markdown_view.h"

#include "core/markdown/front_matter.h"
#include "views/markdown/block_view.h"
#include "views/markdown/height_guess.h"
#include "views/markdown/markdown_styles.h"

MarkdownView::MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : LazyColumn(parent)
    , m_scale(scale)
    , m_styles(styles)
    , m_document(parse(markdown))
{
    setSpacing(styles.at(scale).blockSpacing);
    showBlocks(m_document, markdown);
}

void MarkdownView::setMarkdown(const QString &markdown)
{
    // The old document is replaced only after showBlocks() has handed over the new blocks, as
    // blocks point into their document.
    Markdown::Document document = parse(markdown);
    showBlocks(document, markdown);
    m_document = std::move(document);
}

void MarkdownView::showBlocks(const Markdown::Document &document, const QString &markdown)
{
    // The source lines of each block: its key, so a block that stays keeps its view, and
    // what its height is guessed from until it is built.
    const QStringList lines = Markdown::dropFrontMatter(markdown).split(u'\n');
    const QList<Markdown::Node> blocks = document.blocks();
    QStringList keys;
    QStringList sources;
    keys.reserve(blocks.size());
    sources.reserve(blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const std::optional<Markdown::SourceRange> range = blocks[i].range();
        sources.append(range ? lines.mid(range->start.line - 1, range->end.line - range->start.line + 1).join(u'\n')
                             : blocks[i].commonMark());
        // The index keeps the keys of two equal blocks apart; a block that moves to another index
        // gets a new key.
        keys.append(QString::number(i) + u'\n' + sources.last());
    }
    const MarkdownScaleStyle &look = m_styles.at(m_scale);
    setItems(
        keys,
        [this, blocks](qsizetype i) { return new BlockView(blocks[i], m_scale, m_styles, this); },
        [sources, guess = HeightGuess(look.paragraph, look.lineSpacing)](qsizetype i, int width) {
            return guess(sources[i], width);
        });
}

Markdown::Document MarkdownView::parse(const QString &markdown)
{
    return Markdown::Document(Markdown::dropFrontMatter(markdown), Markdown::Document::Directives::on);
}

QString MarkdownView::plainText(const QString &markdown)
{
    return parse(markdown).root().plainText();
}
