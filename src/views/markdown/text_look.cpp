/*
 * Fills a text document with styled runs and measures it unwrapped.
 */
#include "views/markdown/text_look.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

int TextLook::write(QTextDocument *document, const Inline::Runs &runs) const
{
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    QTextCursor cursor(document);
    // Set before any text goes in: paragraphs begun by the inserted text take over the format of
    // the current one.
    if (lineSpacing > 0) {
        QTextBlockFormat block;
        block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(block);
    }
    QTextCharFormat base;
    base.setForeground(color);
    for (const Inline::Run &run : runs) {
        QTextCharFormat format = base;
        // The run's own format is merged last, so its colour wins over the base.
        format.merge(run.format);
        cursor.insertText(run.text, format);
    }
    document->setTextWidth(-1);
    return int(std::ceil(document->idealWidth())) + insets.left() + insets.right();
}
