/*
 * Draws a block that a timer turns on and off, with the timer running only between a show and a
 * hide event.
 */
#include "views/chat/caret.h"

#include "views/chat/chat_styles.h"

#include <QPainter>

Caret::Caret(const MessageStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setFixedSize(style.caretSize);
    m_blink.setInterval(style.caretBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_on = !m_on;
        update();
    });
}

QSize Caret::sizeHint() const
{
    return m_style.caretSize;
}

void Caret::paintEvent(QPaintEvent *)
{
    if (!m_on)
        return;
    QPainter(this).fillRect(rect(), m_style.caret);
}

void Caret::showEvent(QShowEvent *event)
{
    // A caret hidden in its off phase would otherwise come back blank for a whole interval.
    m_on = true;
    m_blink.start();
    QWidget::showEvent(event);
}

void Caret::hideEvent(QHideEvent *event)
{
    m_blink.stop();
    QWidget::hideEvent(event);
}
