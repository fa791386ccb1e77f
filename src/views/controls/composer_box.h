#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class Tokens;

//! A composer's rounded box and the "Return sends" field in it; the box's outline darkens
//! while the field has the keyboard.
struct ComposerBoxStyle
{
    QFont font;               // the field's
    QColor text;
    QColor placeholder;
    QColor fill;
    QColor outline;
    QColor focusOutline;
    qreal radius = 12;
    qreal outlineWidth = 1;

    //! Ink on the page colour, outlined in the strong line colour until the field has the
    //! keyboard, then in the muted one.
    static ComposerBoxStyle build(const Tokens &colors);
};

//! The rounded box around a composer's field and buttons, in the style's fill and outline;
//! the outline darkens while setFocused(true), which the owner calls as its field gains
//! and loses the keyboard. Lay the field and the buttons out in it.
class ComposerBox : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the box.
    explicit ComposerBox(const ComposerBoxStyle &style, QWidget *parent = nullptr);

    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ComposerBoxStyle &m_style;
    bool m_focused = false;
};
