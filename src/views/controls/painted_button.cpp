#include "views/controls/painted_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

bool isReturn(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool isKeyboardFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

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
    // A form's Return shortcut (its default action) yields to the button the keyboard is on.
    if (event->type() == QEvent::ShortcutOverride && isReturn(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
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

void PaintedButton::setHeldState(bool on)
{
    m_heldState = true;
    setCheckable(true);
    setChecked(on);
}

void PaintedButton::nextCheckState()
{
    if (!m_heldState)
        QAbstractButton::nextCheckState();
}

void PaintedButton::keyPressEvent(QKeyEvent *event)
{
    if (!isReturn(event)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void PaintedButton::focusInEvent(QFocusEvent *event)
{
    // Focus back from the button's menu or another window keeps the mark it had. A dialog
    // being shown sends its focus widget a focus-in of its own, with the Tab reason, while
    // the focus is still elsewhere: no key moved it.
    if (hasFocus() && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = isKeyboardFocus(event->reason());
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
