#pragma once

#include "views/controls/painted_button.h"

struct ChipStyle;

//! A pill-shaped text button on one line: the text darkens and the border strengthens
//! while the pointer is over it. Narrower than its text, it ends the text in an ellipsis.
class Chip : public PaintedButton
{
    Q_OBJECT
public:
    //! \a style must outlive the chip.
    Chip(const ChipStyle &style, const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    //! The text as the chip shows it at its width.
    QString shownText() const;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ChipStyle &m_style;
};
