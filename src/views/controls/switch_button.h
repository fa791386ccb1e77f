#pragma once

#include "views/controls/painted_button.h"

class Tokens;

//! An on/off switch: a rounded track, tinted while on, with a round knob at the side of
//! its state. Checkable; its text is for accessibility only and is not drawn.
class SwitchButton : public PaintedButton
{
    Q_OBJECT
public:
    explicit SwitchButton(const Tokens &colors, const QString &accessibleText, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Tokens &m_colors;
};
