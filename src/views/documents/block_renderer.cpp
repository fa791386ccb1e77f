/*
 * Turns a block of markdown into a MarkdownView and, when asked, strikes its text through in each
 * QTextEdit inside it.
 */
#include "views/documents/block_renderer.h"

#include "views/markdown/markdown_view.h"

#include <QTextCursor>
#include <QTextEdit>

BlockRenderer markdownRenderer(const MarkdownStyles &styles)
{
    return [&styles](const QString &markdown, bool struck) -> QWidget * {
        auto *view = new MarkdownView(markdown, DocScale::doc, styles);
        if (struck) {
            QTextCharFormat strike;
            strike.setFontStrikeOut(true);
            for (QTextEdit *text : view->findChildren<QTextEdit *>()) {
                QTextCursor all(text->document());
                all.select(QTextCursor::Document);
                // Merging sets the strike-out alone, so bold, links and sizes stay as rendered.
                all.mergeCharFormat(strike);
            }
        }
        return view;
    };
}
