#pragma once

#include "views/theme/painted_button.h"

class Spinner;
struct LimeButtonStyle;

//! The primary button: a dark label on a lime rounded rectangle, at 80 % while
//! pressed and 45 % while disabled. When busy it shows a spinner before the label;
//! when idle, a trailing icon if it has one.
class LimeButton : public PaintedButton
{
    Q_OBJECT
public:
    LimeButton(const LimeButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    //! Shows the spinner before the label; a busy button is also disabled.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    //! Drawn after the label, at the style's icon size, while not busy.
    void setTrailingIcon(const QIcon &icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();
    const LimeButtonStyle &m_style;
    int contentWidth() const;

    Spinner *m_spinner;
    QIcon m_trailing;
    bool m_busy = false;
};
