#pragma once

#include <QAbstractButton>
#include <QColor>

class QMenu;

//! The mark of a keyboard-focused button: a stroke `width` wide along the button's
//! edge, inside it, its centre line rounded by `radius`. No colour, no ring.
struct FocusRing
{
    QColor color;
    qreal width = 2;
    qreal radius = 0;
};

//! Whether focus that arrived for \a reason came from the keyboard, so a focus mark
//! should show (a click or a window becoming active should not leave one).
bool isKeyboardFocus(Qt::FocusReason reason);

//! The base of the buttons that paint themselves. It keeps the pointer's hover and
//! whether focus came from the keyboard, and draws the focus ring over the face the
//! subclass paints, so every focusable button shows where the keyboard is. Return
//! and Enter press a focused button, as Space does, ahead of any shortcut on those keys.
class PaintedButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PaintedButton(QWidget *parent = nullptr);

    //! True while the pointer is over the button.
    bool isHovered() const { return m_hover; }
    //! True while the pointer is over the button or it is pressed.
    bool isHighlighted() const { return m_hover || isDown(); }
    //! True while the button has focus that came from the keyboard.
    bool showsFocus() const { return m_keyboardFocus && hasFocus(); }

    //! The menu a click (or Space) pops up below the button while the menu is
    //! enabled; the button does not own it.
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

    //! Makes the button a toggle whose state the view holds: it reads as checkable, and
    //! as checked while \a on, to screen readers; a click leaves the state to the view.
    void setHeldState(bool on);

Q_SIGNALS:
    void hoverChanged(bool hover);

protected:
    //! The ring drawn while showsFocus(); read at each paint, so it follows the
    //! style. None by default, for buttons that mark focus on their face.
    virtual FocusRing focusRing() const { return {}; }

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHover(bool hover);

    QMenu *m_menu = nullptr;
    bool m_heldState = false;
    bool m_hover = false;
    bool m_keyboardFocus = false;
};
