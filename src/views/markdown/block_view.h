#pragma once

#include "core/markdown/markdown_document.h"
#include "views/markdown/doc_scale.h"

#include <QWidget>

struct MarkdownStyles;

//! One block of a document, drawn by its kind: a heading (with a rule under levels 1
//! and 2 in documents), a paragraph (or the card of the design it links to), a list,
//! a quote with its bar, code in a sideways scroller, a table, a rule, raw HTML as
//! text. Any other block, block directives included, shows its markdown source.
//! Built once from the node; it keeps nothing of it.
class BlockView : public QWidget
{
    Q_OBJECT
public:
    BlockView(Markdown::Node block, DocScale scale, const MarkdownStyles &styles, QWidget *parent = nullptr);

    //! The view the block's kind chose.
    QWidget *content() const { return m_content; }

private:
    QWidget *build(Markdown::Node block);
    QWidget *heading(Markdown::Node block);
    QWidget *quote(Markdown::Node block);
    QWidget *codeBlock(Markdown::Node block);

    DocScale m_scale;
    const MarkdownStyles &m_styles;
    QWidget *m_content;
};
