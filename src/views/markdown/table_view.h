#pragma once

#include "core/markdown/markdown_document.h"
#include "views/markdown/doc_scale.h"

#include <QWidget>

class SideScroll;
class TableLayout;
struct MarkdownStyles;

//! A markdown table: a tinted header row, thin lines between the cells, a stronger
//! outline, every cell leading-aligned whatever the delimiter row says. Rows shorter
//! than the widest get empty cells. Its columns keep their longest word on one line
//! and fit, stretch (in documents) or scroll sideways (TableLayout).
class TableView : public QWidget
{
    Q_OBJECT
public:
    TableView(Markdown::Node table, DocScale scale, const MarkdownStyles &styles, QWidget *parent = nullptr);

    TableLayout *grid() const { return m_layout; }
    SideScroll *scroller() const { return m_scroll; }

    //! The width of the longest of \a text's words (split at any white space) in
    //! \a font on one line, rounded up; 0 without words.
    static int longestWord(const QString &text, const QFont &font);

private:
    TableLayout *m_layout;
    SideScroll *m_scroll;
};
