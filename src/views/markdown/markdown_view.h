#pragma once

#include "core/markdown/markdown_document.h"
#include "views/markdown/doc_scale.h"

#include <QStringList>
#include <QWidget>

struct MarkdownStyles;

//! Markdown drawn with native views: one BlockView per top-level block, in a column
//! as wide as it is given, the blocks spaced by the scale. Its texts can be selected and
//! its web and mail links followed.
class MarkdownView : public QWidget
{
    Q_OBJECT
public:
    //! \a markdown without its front matter, parsed with block directives on.
    MarkdownView(const QString &markdown, DocScale scale, const MarkdownStyles &styles, QWidget *parent = nullptr);
    //! Blocks of a document that outlives the construction.
    MarkdownView(const QList<Markdown::Node> &blocks, DocScale scale, const MarkdownStyles &styles,
                 QWidget *parent = nullptr);

    //! Shows \a markdown in place of the text it showed, building again only the blocks
    //! from the first one that changed: a text that grows, as a streamed reply does,
    //! keeps the views of the blocks it had.
    void setMarkdown(const QString &markdown);

    //! How the view reads a text: without front matter, with block directives.
    static Markdown::Document parse(const QString &markdown);

    int blockCount() const;

private:
    void build(const QList<Markdown::Node> &blocks, DocScale scale, const MarkdownStyles &styles);

    DocScale m_scale;
    const MarkdownStyles &m_styles;
    QStringList m_sources; //!< each block printed back, when built from a text
};
