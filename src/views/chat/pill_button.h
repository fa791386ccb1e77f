#pragma once

#include "views/controls/painted_button.h"

struct PillStyle;

//! One answer choice: its text, wrapping within the width it is given, on a rounded
//! outline that fills while hovered.
class PillButton : public PaintedButton
{
    Q_OBJECT
public:
    //! \a style must outlive the button.
    PillButton(const PillStyle &style, const QString &title, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    //! The text on one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    //! The text's rectangle within \a width, wrapped.
    QRect textBounds(int width) const;

    const PillStyle &m_style;
};
