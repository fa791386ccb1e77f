#pragma once

#include "core/markdown/markdown_document.h"
#include "views/markdown/doc_scale.h"

#include <QWidget>

#include <optional>

struct MarkdownStyles;

//! One markdown list: each item's marker beside its blocks. The marker is the item's
//! task box when it has one, otherwise "•" for a bullet list or its number ("3.")
//! counted from the list's start. Nested lists are blocks of their item and indent
//! by the marker; tight and loose lists look the same.
class MarkdownList : public QWidget
{
    Q_OBJECT
public:
    //! \a start: the first item's number, none for a bullet list.
    MarkdownList(const QList<Markdown::Node> &items, std::optional<int> start, DocScale scale,
                 const MarkdownStyles &styles, QWidget *parent = nullptr);

    //! The marker of the item at zero-based \a index.
    QWidget *marker(int index, Markdown::Node item);

private:
    std::optional<int> m_start;
    DocScale m_scale;
    const MarkdownStyles &m_styles;
};
