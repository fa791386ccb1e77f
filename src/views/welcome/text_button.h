#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

//! A bezel-less button showing its title, and optionally a symbol before it, in one
//! colour token; optionally underlined with a line in `lineStrong` a little below the text.
class TextButton : public PaintedButton
{
    Q_OBJECT
public:
    //! `colors` are read at every paint.
    TextButton(const Tokens &colors, const QString &title, qreal size, Color::Token color, bool underlined,
               QWidget *parent = nullptr);

    //! A symbol drawn before the title, in the title's colour.
    void setSymbol(const QString &symbol);

    QSize sizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolWidth() const;

    const Tokens &m_colors;
    Color::Token m_color;
    bool m_underlined;
    QString m_symbol;
};
