/*
 * Shows a given text in a frameless plain-text view that fills the widget. The view's own
 * background is switched off, so the colour that paintEvent fills in shows behind the text.
 */
#include "views/files/text_screen.h"

#include "views/files/file_styles.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TextScreen::TextScreen(const FileStyles &style, const QString &text, QWidget *parent)
    : QWidget(parent), m_style(style), m_view(new QPlainTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundVisible(false);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setReadOnly(true);
    // Has to follow setReadOnly, which puts its own set of interaction flags in place; the
    // keyboard flag would be lost the other way round.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(style.textFont);
    m_view->document()->setDocumentMargin(style.inset);
    m_view->setPlainText(text);
}

void TextScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
}
