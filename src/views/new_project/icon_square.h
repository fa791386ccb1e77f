#pragma once

#include "views/controls/painted_button.h"

struct IconSquareStyle;

//! A square icon button, its label as tool tip and accessible name; plain or lime by
//! its style.
class IconSquare : public PaintedButton
{
    Q_OBJECT
public:
    //! \a style must outlive the button.
    IconSquare(const IconSquareStyle &style, const QString &symbol, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const IconSquareStyle &m_style;
    QString m_symbol;
};
