/*
 * Watches the whole application's events on behalf of one window and acts on them at two levels.
 * On the native window it sees the pointer near the edges before any child widget does, sets the
 * cursor and starts a resize; on the top-level widget it sees a left press the children left alone
 * and starts a move. Both are handed to the window system, which carries on the drag.
 */
#include "app/frameless_frame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessFrame::FramelessFrame(QWidget *window, bool resizable, int margin)
    : QObject(window)
    , m_window(window)
    , m_resizable(resizable)
    , m_margin(margin)
{
    // Edges are handled on the native window, before any child sees the event; a
    // background press reaches the top-level widget only after every child let it go.
    qApp->installEventFilter(this);
}

FramelessFrame::~FramelessFrame()
{
    // The override cursor belongs to the application, not the window: left in place, it would
    // outlast the frame.
    showEdgeCursor({});
}

Qt::Edges FramelessFrame::edgesAt(const QRect &rect, const QPoint &point, int margin)
{
    Qt::Edges edges;
    if (!rect.contains(point))
        return edges;
    // With x from 0 to 99 and a margin of 6, the left band is 0 to 5 and the right one 94 to 99,
    // as QRect::right() is the last pixel inside. Near a corner two edges are set.
    if (point.x() < rect.left() + margin)
        edges |= Qt::LeftEdge;
    if (point.x() > rect.right() - margin)
        edges |= Qt::RightEdge;
    if (point.y() < rect.top() + margin)
        edges |= Qt::TopEdge;
    if (point.y() > rect.bottom() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::Edges FramelessFrame::resizeEdges(const QPointF &position) const
{
    if (!m_resizable || m_window->isMaximized() || m_window->isFullScreen())
        return {};
    return edgesAt(m_window->rect(), position.toPoint(), m_margin);
}

void FramelessFrame::showEdgeCursor(Qt::Edges edges)
{
    if (!edges) {
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
        return;
    }
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        shape = Qt::SizeHorCursor;
    else if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
        shape = Qt::SizeVerCursor;
    else if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else
        shape = Qt::SizeBDiagCursor;
    // Override cursors stack. Changing the one already set keeps a single entry, so that the one
    // restore above is enough.
    if (m_overriding) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        m_overriding = true;
    }
}

bool FramelessFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    QWindow *handle = m_window->windowHandle();
    if (handle && watched == handle) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // During a drag with a button held the cursor keeps its shape.
            if (mouse->buttons() == Qt::NoButton)
                showEdgeCursor(resizeEdges(mouse->position()));
            break;
        }
        case QEvent::Leave:
            showEdgeCursor({});
            break;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const Qt::Edges edges = resizeEdges(mouse->position());
            if (mouse->button() == Qt::LeftButton && edges) {
                handle->startSystemResize(edges);
                // Taken here, so that a child under the resize band doesn't get a click as well.
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == m_window.data() && event->type() == QEvent::MouseButtonPress && handle) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            handle->startSystemMove();
            return true;
        }
    }
    return false;
}
