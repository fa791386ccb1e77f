#pragma once

#include "views/controls/painted_button.h"

class Spinner;
struct PushButtonStyle;

//! A text button drawn from its style: the label on a rounded fill, with an outline
//! and a hover colour when the style has them, the fill faded while pressed by the
//! style's amount, everything faded while disabled. When busy it shows a spinner
//! before the label; when idle, a trailing icon if it has one.
class PushButton : public PaintedButton
{
    Q_OBJECT
public:
    PushButton(const PushButtonStyle &style, const QString &text, QWidget *parent = nullptr);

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
    const PushButtonStyle &m_style;
    int contentWidth() const;

    Spinner *m_spinner;
    QIcon m_trailing;
    bool m_busy = false;
};
