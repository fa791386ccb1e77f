/*
 * Dresses a plain-text edit as a form field whose preferred height follows its text. The
 * constructor sets margins, wrapping and line spacing and makes every change of the document ask
 * for a new layout; sizeHint then turns the line count into a height through heightFor. The chrome
 * is painted from event, and the focus handlers repaint it because its outline depends on focus.
 */
#include "views/forms/text_area.h"

#include "views/forms/field_chrome_p.h"

#include <QEvent>
#include <QTextBlockFormat>
#include <QTextCursor>

TextArea::TextArea(const FieldStyle &style, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_style(style)
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(m_style.padding);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Tab moves to the next field, as in every other form field.
    setTabChangesFocus(true);
    // Long words and addresses break at the edge too: the field never scrolls sideways.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(m_style.height);
    dressField(this, m_style);
    // The line distance is stored in each block, so it is merged again when the number of blocks
    // changes. Merging adds no blocks, so the slot does not set itself off.
    const auto spaceLines = [this] {
        QTextBlockFormat format;
        format.setLineHeight(m_style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        cursor.mergeBlockFormat(format);
    };
    spaceLines();
    connect(document(), &QTextDocument::blockCountChanged, this, spaceLines);
    connect(document(), &QTextDocument::contentsChanged, this, &QWidget::updateGeometry);
}

void TextArea::setLineRange(int minimum, int maximum)
{
    // Out-of-range values are raised, not refused: (0, -2) becomes 1 and 1, and (3, 2) becomes 3
    // and 3.
    m_minLines = qMax(1, minimum);
    m_maxLines = qMax(m_minLines, maximum);
    updateGeometry();
}

int TextArea::heightFor(int lines) const
{
    const int line = fontMetrics().lineSpacing() + m_style.lineSpacing;
    // With a line of 18, a spacing of 4 and a padding of 8 above and below, three lines need 3 *
    // 22 + 16 = 82, or the style's height if that is more.
    return qMax(m_style.height, lines * line + m_style.padding.top() + m_style.padding.bottom());
}

QSize TextArea::sizeHint() const
{
    // With a range of 3 to 6, one line of text asks for 3 and eight lines ask for 6.
    const int lines = qBound(m_minLines, int(document()->lineCount()), m_maxLines);
    return {QPlainTextEdit::sizeHint().width(), heightFor(lines)};
}

QSize TextArea::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(m_minLines)};
}

bool TextArea::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The frame of a scroll area is painted here, not in paintEvent (the viewport's).
        QPainter painter(this);
        paintFieldChrome(painter, m_style, rect(), hasFocus());
        return true;
    }
    // dressField changes the palette and so can raise this event again; comparing the text colour
    // ends that loop.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::Active, QPalette::Text) != m_style.text)
        dressField(this, m_style);
    return QPlainTextEdit::event(event);
}

void TextArea::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // The outline belongs to this widget and not to the viewport, so it needs its own repaint.
    update();
}

void TextArea::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}
