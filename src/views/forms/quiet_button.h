#pragma once

#include "views/theme/painted_button.h"

struct QuietButtonStyle;

//! The secondary button of form sheets: the label on `bg` inside a 1-point outline,
//! on `hover` while the pointer is over it or it is pressed. Only colours change.
class QuietButton : public PaintedButton
{
    Q_OBJECT
public:
    QuietButton(const QuietButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QuietButtonStyle &m_style;
};
