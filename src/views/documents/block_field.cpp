/*
 * Wraps a plain text editor in a painted rounded box with a Done button, and grows with the text
 * instead of scrolling. A text change updates the hint and the height and then emits edited().
 * Escape, Done and focus leaving the field emit ended(); the field itself does not close or hide,
 * so its listener decides what follows and must cope with the signal coming more than once.
 */
#include "views/documents/block_field.h"

#include "views/controls/push_button.h"
#include "views/documents/doc_styles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

// The style is kept by reference for later height and paint work, so it must outlive the field.
BlockField::BlockField(const DocStyles &style, const QString &text, QWidget *parent)
    : QWidget(parent), m_style(style), m_editor(new QPlainTextEdit(this)), m_hint(new QLabel(m_editor->viewport())),
      m_done(new PushButton(style.done, tr("Done"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(style.fieldPaddingX - 5, style.fieldPaddingY - 4, style.fieldPaddingX - 5, 4);
    column->setSpacing(0);
    column->addWidget(m_editor);
    column->addWidget(m_done, 0, Qt::AlignRight);

    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setBackgroundVisible(false);
    // An opaque viewport would cover the rounded background that paintEvent() draws behind it.
    m_editor->viewport()->setAutoFillBackground(false);
    // No scroll bars are needed because fitHeight() makes the editor as tall as its text.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setFont(style.fieldFont);
    // The hint shows its own markdown applied; the editor's placeholder would show it raw.
    m_hint->setTextFormat(Qt::RichText);
    m_hint->setText(tr("Write in markdown: # for a heading, - for a list, <b>bold</b>"));
    m_hint->setFont(style.fieldFont);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, style.muted);
    m_hint->setPalette(hintPalette);
    // The hint lies on top of the viewport; letting the mouse through means a click on it still
    // reaches the editor.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The document margin is where the editor's text begins, so the hint lines up with the first
    // typed character.
    const int margin = int(m_editor->document()->documentMargin());
    m_hint->move(margin, margin);
    // The text is set before textChanged is connected, so loading it does not count as an edit.
    // For the same reason the hint and the height are set by hand at the end of the constructor.
    m_editor->setPlainText(text);
    m_editor->moveCursor(QTextCursor::End);
    m_editor->installEventFilter(this);


    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_hint->setVisible(m_editor->document()->isEmpty());
        fitHeight();
        Q_EMIT edited();
    });
    connect(m_done, &PushButton::clicked, this, &BlockField::ended);
    m_hint->adjustSize();
    m_hint->setVisible(m_editor->document()->isEmpty());
    fitHeight();
}

QString BlockField::text() const
{
    return m_editor->toPlainText();
}

void BlockField::fitHeight()
{
    // Room for every line and one more.
    const QFontMetrics metrics(m_style.fieldFont);
    const int lines = std::max(1, m_editor->document()->lineCount()) + 1;
    // The layout of a plain text editor reports its height in lines, not pixels, which is why it
    // can be compared with the line count and multiplied by the line spacing.
    const int wrapped = int(m_editor->document()->size().height()) + 1;
    // Three lines with a line spacing of 20 and a margin of 4 give (3 + 1) * 20 + 2 * 4 = 88.
    const int height = std::max(lines, wrapped) * metrics.lineSpacing() + 2 * int(m_editor->document()->documentMargin());
    m_editor->setFixedHeight(height);
}

bool BlockField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            Q_EMIT ended();
            // Returning true keeps the key press from the editor.
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Focus moving to the Done button stays inside the field.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Opening a popup, such as the context menu, or switching to another window takes the
            // focus only for a while, so neither ends the editing.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
                && !isAncestorOf(QApplication::focusWidget()))
                Q_EMIT ended();
        }
    }
    // A focus loss is passed on even after ended(), so the editor still does its own handling of
    // it.
    return QWidget::eventFilter(watched, event);
}

void BlockField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and
    // within the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_style.fieldRadius, m_style.fieldRadius);
    painter.fillPath(path, m_style.background);
    painter.setPen(QPen(m_style.fieldBorder, 1));
    painter.drawPath(path);
}
