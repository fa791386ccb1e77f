#pragma once

#include "views/controls/painted_button.h"

class Tokens;

//! A square icon button: plain on the hover colour while hovered, or on a fill (a lime
//! button, Send).
struct SquareButtonStyle
{
    QColor fill;  //!< none: plain
    QColor icon;
    QColor hover; //!< none: the fill stays
    QColor focusRing;
    int side = 32;
    int iconSize = 14;
    qreal radius = 8;
    qreal disabledOpacity = 0.45;

    //! The muted symbol, on the hover colour while hovered, ringed in the brand text colour.
    static SquareButtonStyle plain(const Tokens &colors);
    //! The symbol on the brand colour, which stays under the pointer.
    static SquareButtonStyle lime(const Tokens &colors);
};

//! A square icon button of a composer, its label as tool tip and accessible name. The
//! plain, lime and Send forms are instances of its style. The symbol is drawn in the
//! style's icon colour as the style is at each paint.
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
    QString m_symbol;
};
