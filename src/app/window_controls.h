#pragma once

#include <QWidget>

#include <optional>

struct WindowStyle;

//! Close, minimise and zoom for a frameless window, as three round buttons in a row.
//! Their glyphs show while the pointer is over the row; they are grey while the
//! window is inactive.
class WindowControls : public QWidget
{
    Q_OBJECT
public:
    enum class Button { close, minimise, zoom };

    explicit WindowControls(const WindowStyle &style, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    //! The button's circle, in this widget's coordinates.
    QRect buttonRect(Button button) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::optional<Button> buttonAt(const QPoint &point) const;
    void trigger(Button button);

    const WindowStyle &m_style;
    bool m_hover = false;
    std::optional<Button> m_pressed;
};
