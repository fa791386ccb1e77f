#pragma once

#include <QAbstractButton>

struct HoverStyle;

//! An icon or row button that is plain until the pointer is over it or it is
//! pressed, then sits on the hover colour. Its contents margins are its padding:
//! the highlight covers exactly the button.
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    HoverButton(const HoverStyle &style, const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    //! True while the highlight shows.
    bool isHighlighted() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const HoverStyle &m_style;
    bool m_hover = false;
    bool m_keyboardFocus = false;
};
