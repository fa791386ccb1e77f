#pragma once

#include "core/markdown/markdown_document.h"
#include "views/layouts/lazy_column.h"
#include "views/markdown/doc_scale.h"

struct MarkdownStyles;

//! Markdown drawn with native views: one BlockView per top-level block, in a column
//! as wide as it is given, the blocks spaced by the scale. In a scroll area only the
//! blocks in and near its view are built. Its texts can be selected and its web and
//! mail links followed.
class MarkdownView : public LazyColumn
{
    Q_OBJECT
public:
    //! \a markdown without its front matter, parsed with block directives on.
    MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent = nullptr);

    //! Shows \a markdown in place of the text it showed, building again only the blocks
    //! that changed: a text that grows, as a streamed reply does, keeps the views of the
    //! blocks it had.
    void setMarkdown(const QString &markdown);

    //! How the view reads a text: without front matter, with block directives.
    static Markdown::Document parse(const QString &markdown);
    //! The text of \a markdown as read by parse(), without markup, each block on a line:
    //! what a screen reader reads for it.
    static QString plainText(const QString &markdown);

    int blockCount() const { return count(); }

private:
    //! Shows the blocks of \a document, parsed from \a markdown; the views of blocks
    //! that show the same text as before stay.
    void showBlocks(const Markdown::Document &document, const QString &markdown);

    DocScale m_scale;
    const MarkdownStyles &m_styles;
    //! The blocks being built point into it.
    Markdown::Document m_document;
};
