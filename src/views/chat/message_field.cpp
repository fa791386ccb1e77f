/*
 * Keeps a plain text editor as tall as its wrapped text, within the style's line limits, and tells
 * its owner about submission and focus. A text change, a new document size and a resize each lead
 * to fitHeight(), which counts lines with visualLines() and fixes the widget's height.
 */
#include "views/chat/message_field.h"

#include "views/chat/chat_styles.h"
#include "views/controls/return_sends.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

MessageField::MessageField(const ComposerStyle &style, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_style(style)
{
    setFrameShape(QFrame::NoFrame);
    setFont(style.box.font);
    setAccessibleName(tr("Message Vantoly"));
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    QPalette palette = this->palette();
    // With a transparent base and no filled viewport, whatever the parent paints shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, style.box.text);
    palette.setColor(QPalette::PlaceholderText, style.box.placeholder);
    setPalette(palette);
    setViewportMargins(0, style.fieldTop, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(new ReturnSends(this), &ReturnSends::sendRequested, this, &MessageField::submitted);
    connect(this, &QPlainTextEdit::textChanged, this, &MessageField::fitHeight);
    // A line that wraps as it is typed is laid out after the text changed.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &MessageField::fitHeight);
    fitHeight();
}

int MessageField::visualLines() const
{
    int lines = 0;
    // A block not yet laid out has no lines and counts as one: blocks with 1, 3 and 0 lines give
    // 5.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::max(1, lines);
}

void MessageField::fitHeight()
{
    const int lines = std::clamp(visualLines(), m_style.fieldMinLines, m_style.fieldMaxLines);
    // A line's height as laid out, which the font's line spacing falls short of; the text
    // edit counts a line as shown only with a pixel to spare below it.
    const QTextBlock first = document()->firstBlock();
    const int firstLines = first.layout() ? std::max(1, first.layout()->lineCount()) : 1;
    const qreal lineHeight = document()->documentLayout()->blockBoundingRect(first).height() / firstLines;
    // With 3 lines of 20.4 px and a fieldTop of 8 the height is 62 + 8 + 1 = 71, unless
    // fieldMinHeight is larger.
    const int height = std::max(m_style.fieldMinHeight, qCeil(lines * lineHeight) + m_style.fieldTop + 1);
    // setFixedHeight() can lead back here through resizeEvent(); an unchanged height ends the
    // round.
    if (height != this->height())
        setFixedHeight(height);
}

void MessageField::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void MessageField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void MessageField::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, since a new width rewraps the text that fitHeight() counts.
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}
