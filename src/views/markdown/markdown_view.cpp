#include "views/markdown/markdown_view.h"

#include "core/markdown/front_matter.h"
#include "views/markdown/block_view.h"
#include "views/markdown/markdown_styles.h"

#include <QVBoxLayout>

MarkdownView::MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_styles(styles)
{
    build({}, scale, styles);
    setMarkdown(markdown);
}

MarkdownView::MarkdownView(const QList<Markdown::Node> &blocks, DocScale scale, const MarkdownStyles &styles,
                           QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_styles(styles)
{
    build(blocks, scale, styles);
}

void MarkdownView::setMarkdown(const QString &markdown)
{
    const Markdown::Document document = parse(markdown);
    const QList<Markdown::Node> blocks = document.blocks();
    QStringList sources;
    sources.reserve(blocks.size());
    for (const Markdown::Node &block : blocks)
        sources.append(block.commonMark());
    qsizetype kept = 0;
    while (kept < blocks.size() && kept < m_sources.size() && sources.at(kept) == m_sources.at(kept))
        ++kept;
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Without sources every block view goes: the view was built from nodes.
    if (m_sources.isEmpty())
        kept = 0;
    while (column->count() - 1 > kept) {
        QLayoutItem *item = column->takeAt(int(kept));
        delete item->widget();
        delete item;
    }
    for (qsizetype i = kept; i < blocks.size(); ++i) {
        auto *view = new BlockView(blocks.at(i), m_scale, m_styles, this);
        column->insertWidget(int(i), view);
        view->show();
    }
    m_sources = sources;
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
