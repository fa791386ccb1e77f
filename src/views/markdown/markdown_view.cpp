#include "views/markdown/markdown_view.h"

#include "core/markdown/front_matter.h"
#include "views/markdown/block_view.h"
#include "views/markdown/markdown_styles.h"

#include <QVBoxLayout>

MarkdownView::MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
{
    const Markdown::Document document = parse(markdown);
    build(document.blocks(), scale, styles);
}

MarkdownView::MarkdownView(const QList<Markdown::Node> &blocks, DocScale scale, const MarkdownStyles &styles,
                           QWidget *parent)
    : QWidget(parent)
{
    build(blocks, scale, styles);
}

Markdown::Document MarkdownView::parse(const QString &markdown)
{
    return Markdown::Document(Markdown::dropFrontMatter(markdown), Markdown::Document::Directives::on);
}

int MarkdownView::blockCount() const
{
    return layout()->count() - 1;
}

void MarkdownView::build(const QList<Markdown::Node> &blocks, DocScale scale, const MarkdownStyles &styles)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(styles.at(scale).blockSpacing);
    for (const Markdown::Node &block : blocks)
        column->addWidget(new BlockView(block, scale, styles, this));
    column->addStretch(1);
}
