#pragma once

#include "views/theme/form_styles.h"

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
    QColor outline;           // none: no outline
    QColor focusOutline;      // none: no outline while the field has the keyboard
    qreal radius = 12;
    qreal outlineWidth = 1;

    //! Ink on the page colour, outlined in the strong line colour until the field has the
    //! keyboard, then in the muted one.
    static ComposerBoxStyle build(const Tokens &colors);

    //! The field in the box: the box's font and colours, no chrome of its own, no
    //! height of its own beyond its lines.
    FieldStyle field() const;
};

//! The rounded box around a composer's field and buttons, in the style's fill and outline;
//! the outline darkens while setFocused(true), which follows a field given to
//! followFocusOf() or the owner calls as its field gains and loses the keyboard. Lay the
//! field and the buttons out in it.
class ComposerBox : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the box.
    explicit ComposerBox(const ComposerBoxStyle &style, QWidget *parent = nullptr);

    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    //! From now on focused while \a field has the keyboard.
    void followFocusOf(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ComposerBoxStyle &m_style;
    QWidget *m_field = nullptr;
    bool m_focused = false;
};
