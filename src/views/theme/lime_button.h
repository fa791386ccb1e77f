#pragma once

#include "views/theme/painted_button.h"

class Spinner;
struct LimeButtonStyle;

//! The primary button: a dark label on a lime rounded rectangle, at 80 % while
//! pressed and 45 % while disabled. When busy it shows a spinner before the label.
class LimeButton : public PaintedButton
{
    Q_OBJECT
public:
    LimeButton(const LimeButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    //! Shows the spinner before the label; a busy button is also disabled.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    const LimeButtonStyle &m_style;
    Spinner *m_spinner;
    bool m_busy = false;
};
