#pragma once

#include "core/markdown/markdown_document.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

struct MarkdownStyles;

//! Inline markup as runs of text with character formats: no HTML is ever built from
//! a document's text. A span's own format is laid over its children's after them, so
//! an enclosing span's colour wins: a link inside strong text is ink, strong text
//! inside a link is the link colour.
namespace Inline {

struct Run
{
    QString text;
    QTextCharFormat format;
};
using Runs = QList<Run>;

//! The pieces of \a node's children, in order (paragraphs, headings, table cells).
Runs render(Markdown::Node node, const MarkdownStyles &styles);
//! One inline node: text as it stands; a soft break as a space, a hard break as a
//! line break; inline code monospaced on the hover colour; emphasis, strong and
//! strikethrough added to every run of their children (strong also ink); a link that
//! may be followed (see Markdown::opens) as an anchor in the link colour, any other
//! as its label alone; an image as "[alt]" or "[image]", never loaded; inline HTML
//! as its raw text.
Runs piece(Markdown::Node node, const MarkdownStyles &styles);

} // namespace Inline
