/*
 * Draws three round buttons in a row and turns a click on one into closing, minimising or
 * maximising the top-level window. Painting and hit testing take their geometry from the same
 * function, so the circles and the areas that react stay together. The mouse and hover handlers
 * record their state in m_pressed and m_hover and ask for a repaint, which reads both. An action
 * runs on release, not on press.
 */
#include "app/window_controls.h"

#include "views/theme/window_style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace {

constexpr std::array<WindowControls::Button, 3> buttons{WindowControls::Button::close,
                                                        WindowControls::Button::minimise,
                                                        WindowControls::Button::zoom};

} // namespace

// The style is held by reference and read at every paint, so it must outlive the widget.
WindowControls::WindowControls(const WindowStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setAttribute(Qt::WA_Hover);
    resize(sizeHint());
    setAccessibleName(tr("Window controls"));
}

QSize WindowControls::sizeHint() const
{
    // Three circles, the two gaps between them and one gap after the last. With left 10, diameter
    // 12 and spacing 8 that is 10 + 36 + 16 + 8 = 70.
    return {m_style.left + 3 * m_style.diameter + 2 * m_style.spacing + m_style.spacing, m_style.rowHeight};
}

QRect WindowControls::buttonRect(Button button) const
{
    // The enumerator's value is the column, so reordering Button moves the circles. With the same
    // numbers zoom, value 2, starts at 10 + 2 * 20 = 50.
    const int index = int(button);
    return {m_style.left + index * (m_style.diameter + m_style.spacing), (m_style.rowHeight - m_style.diameter) / 2,
            m_style.diameter, m_style.diameter};
}

std::optional<WindowControls::Button> WindowControls::buttonAt(const QPoint &point) const
{
    // With a spacing under 4 the widened areas overlap, and the earlier button wins.
    for (const Button button : buttons) {
        // A little slack around each circle makes them easier to hit.
        if (buttonRect(button).adjusted(-2, -2, 2, 2).contains(point))
            return button;
    }
    return std::nullopt;
}

void WindowControls::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow() || m_hover;
    for (const Button button : buttons) {
        const QRectF circle = buttonRect(button);
        QColor fill = m_style.inactive;
        if (active)
            fill = button == Button::close ? m_style.close : button == Button::minimise ? m_style.minimise : m_style.zoom;
        if (m_pressed == button)
            fill = fill.darker(115);
        painter.setPen(QPen(m_style.rim, 0.5));
        painter.setBrush(fill);
        // The inset is half the pen's width, which keeps the rim inside the button's rectangle.
        painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
        if (!m_hover)
            continue;
        painter.setPen(QPen(m_style.glyph, 1.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        const qreal r = m_style.diameter * 0.22;
        switch (button) {
        case Button::close:
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            break;
        case Button::minimise:
            painter.drawLine(c + QPointF(-r * 1.2, 0), c + QPointF(r * 1.2, 0));
            break;
        case Button::zoom:
            painter.drawLine(c + QPointF(-r * 1.2, 0), c + QPointF(r * 1.2, 0));
            painter.drawLine(c + QPointF(0, -r * 1.2), c + QPointF(0, r * 1.2));
            break;
        }
    }
}

void WindowControls::mousePressEvent(QMouseEvent *event)
{
    // Another mouse button clears m_pressed too, so pressing it during a left press cancels the
    // click.
    m_pressed = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : std::nullopt;
    if (!m_pressed) {
        // Between the buttons the row is window background: let the window move.
        event->ignore();
        return;
    }
    update();
}

void WindowControls::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<Button> pressed = m_pressed;
    m_pressed.reset();
    update();
    // Releasing off the pressed button does nothing, which lets the user back out by dragging
    // away.
    if (pressed && buttonAt(event->position().toPoint()) == pressed)
        trigger(*pressed);
}

void WindowControls::trigger(Button button)
{
    QWidget *top = window();
    switch (button) {
    case Button::close:
        top->close();
        break;
    case Button::minimise:
        top->showMinimized();
        break;
    case Button::zoom:
        if (top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
        break;
    }
}

void WindowControls::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void WindowControls::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

bool WindowControls::event(QEvent *event)
{
    // The fill depends on whether the window is active, so a change of activation needs a repaint
    // even when the pointer hasn't moved.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}
