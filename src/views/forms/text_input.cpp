/*
 * Turns a line edit into a form field of fixed height. The constructor drops the native frame and
 * applies the style, and paintEvent draws the chrome first so that the base class puts the text
 * over it.
 */
#include "views/forms/text_input.h"

#include "views/forms/field_chrome_p.h"

#include <QEvent>

TextInput::TextInput(const FieldStyle &style, QWidget *parent)
    : QLineEdit(parent)
    , m_style(style)
{
    setFrame(false);
    setFixedHeight(m_style.height);
    setTextMargins(m_style.padding);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    dressField(this, m_style);
}

QSize TextInput::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), m_style.height};
}

void TextInput::changeEvent(QEvent *event)
{
    // dressField changes the palette itself; the colour check keeps that from looping.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::Active, QPalette::Text) != m_style.text)
        dressField(this, m_style);
    QLineEdit::changeEvent(event);
}

void TextInput::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter painter(this);
        paintFieldChrome(painter, m_style, rect(), hasFocus());
    }
    QLineEdit::paintEvent(event);
}
