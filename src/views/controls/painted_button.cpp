#include "views/controls/painted_button.h"

#include <QFocusEvent>
#include <QMenu>
#include <QPainter>

namespace {

//! Whether focus arrived from the keyboard, so a focus mark should show (a click
//! or a window becoming active should not leave one).
bool keyboardFocus(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

PaintedButton::PaintedButton(QWidget *parent)
    : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_menu && m_menu->isEnabled())
            m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

bool PaintedButton::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    if (event->type() != QEvent::Paint || !showsFocus())
        return handled;
    const FocusRing ring = focusRing();
    if (ring.color.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ring.color, ring.width));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = ring.width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ring.radius, ring.radius);
    }
    return handled;
}

void PaintedButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = keyboardFocus(event);
    QAbstractButton::focusInEvent(event);
}

void PaintedButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHover(true);
}

void PaintedButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHover(false);
}

void PaintedButton::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
    Q_EMIT hoverChanged(hover);
}
