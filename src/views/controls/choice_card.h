#pragma once

#include "views/controls/painted_button.h"

class QLabel;
class Tokens;

//! A choice card: a symbol, a title and a wrapping detail on a rounded card, soft brand
//! with a brand border while it is the chosen one. The whole card is one button; a
//! click emits clicked() (the caller marks the choice with setOn()). It takes the full
//! size its layout offers, so cards side by side come out equally tall.
class ChoiceCard : public PaintedButton
{
    Q_OBJECT
public:
    ChoiceCard(const Tokens &colors, const QString &symbol, const QString &title, const QString &detail,
             QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    QString title() const;
    QString detail() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const Tokens &m_colors;
    QString m_symbol;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_detail;
    bool m_on = false;
};
