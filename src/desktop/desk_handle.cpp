/*
 * Turns pointer movement into pane widths through two callbacks: a press records the screen
 * position, the first real move records the pane's width, later moves work from both, and a
 * release ends the drag.
 */
#include "desktop/desk_handle.h"

#include "desktop/desk_state.h"

#include <QMouseEvent>

DeskHandle::DeskHandle(std::function<qreal()> width, std::function<void(qreal)> setWidth, qreal min, qreal max,
                       qreal sign, QWidget *parent)
    : QWidget(parent), m_width(std::move(width)), m_setWidth(std::move(setWidth)), m_min(min), m_max(max), m_sign(sign)
{
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DeskHandle::mousePressEvent(QMouseEvent *event)
{
    // Measured on the screen, so the handle's own move as the pane resizes feeds nothing back.
    m_pressX = event->globalPosition().x();
    event->accept();
}

void DeskHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const qreal translation = event->globalPosition().x() - m_pressX;
    if (!m_start) {
        if (qAbs(translation) < 1)
            return;
        // The width is read once per drag, after a pixel of travel, so a plain click sets nothing.
        m_start = m_width();
    }
    m_setWidth(DeskState::dragged(*m_start, translation, m_sign, m_min, m_max));
}

void DeskHandle::mouseReleaseEvent(QMouseEvent *event)
{
    m_start.reset();
    event->accept();
}
