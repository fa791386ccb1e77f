#pragma once

#include <QAbstractButton>

struct QuietButtonStyle;

//! The secondary button of form sheets: the label on `bg` inside a 1-point outline,
//! on `hover` while the pointer is over it or it is pressed. Only colours change.
class QuietButton : public QAbstractButton
{
    Q_OBJECT
public:
    QuietButton(const QuietButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    //! True while the hover colour shows.
    bool isHighlighted() const { return m_hover || isDown(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const QuietButtonStyle &m_style;
    bool m_hover = false;
    bool m_keyboardFocus = false;
};
