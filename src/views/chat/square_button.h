#pragma once

#include "views/controls/painted_button.h"

struct SquareButtonStyle;

//! A square icon button of the composer, its label as tool tip and accessible name.
//! The plain, lime and Send forms are instances of its style.
class SquareButton : public PaintedButton
{
    Q_OBJECT
public:
    //! \a style must outlive the button.
    SquareButton(const SquareButtonStyle &style, const QString &symbol, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const SquareButtonStyle &m_style;
};
