#pragma once

#include "views/controls/painted_button.h"

struct LinkButtonStyle;

//! A text link drawn from its style: the text on one line, a symbol before it when set
//! and the style's symbol after it, an underline bar, the hover colour under the
//! pointer. With an eliding style it asks for its whole text but shrinks to nothing,
//! cutting the text with "…"; accessible by its whole text.
class LinkButton : public PaintedButton
{
    Q_OBJECT
public:
    //! \a style must outlive the button; it is read at each paint.
    LinkButton(const LinkButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    //! A symbol drawn before the text, in the text's colour.
    void setSymbol(const QString &name);
    //! The text as drawn now: cut with "…" where an eliding link is too narrow.
    QString shownText() const;
    //! The colour of the text now: hovered, at rest or faded while disabled.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSize() const;
    int symbolsWidth() const;

    const LinkButtonStyle &m_style;
    QString m_symbol;
};
