#pragma once

#include "views/controls/painted_button.h"

struct HoverStyle;

//! An icon or row button that is plain until the pointer is over it or it is
//! pressed, or has keyboard focus, then sits on the hover colour. Its contents margins are its padding:
//! the highlight covers exactly the button.
class HoverButton : public PaintedButton
{
    Q_OBJECT
public:
    HoverButton(const HoverStyle &style, const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const HoverStyle &m_style;
};
