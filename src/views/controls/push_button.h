#pragma once

#include "views/controls/painted_button.h"

class Spinner;
struct PushButtonStyle;

//! A button drawn from its style: a leading icon and the label, side by side and
//! centred, on a rounded fill, with an outline and a hover colour when the style has
//! them, the fill faded while pressed by the style's amount, everything faded while
//! disabled. When busy it shows a spinner in the leading icon's place; when idle, a
//! trailing icon if it has one. A button that is on sits on the style's "on" fill.
class PushButton : public PaintedButton
{
    Q_OBJECT
public:
    PushButton(const PushButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    //! Shows the spinner before the label; a busy button is also disabled.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    //! The leading icon: the symbol \a name in the style's icon colour and size, drawn
    //! as the style is at each paint; it takes the place of icon().
    void setSymbol(const QString &name);
    QString symbol() const { return m_symbol; }
    //! Drawn after the label, at the style's icon size, while not busy.
    void setTrailingIcon(const QIcon &icon);
    //! The trailing icon as the symbol \a name in the style's icon colour, drawn as the
    //! style is at each paint; it takes the place of a trailing icon set.
    void setTrailingSymbol(const QString &name);
    //! A button that is on (a toggle the view holds) shows the style's "on" fill and
    //! reads as checked.
    void setOn(bool on);
    bool isOn() const { return m_on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QIcon leadingIcon() const;
    QIcon trailingIcon() const;
    int leadingWidth() const;
    int contentWidth() const;
    int contentLeft() const;
    void placeSpinner();

    const PushButtonStyle &m_style;
    Spinner *m_spinner;
    QString m_symbol;
    QString m_trailingSymbol;
    QIcon m_trailing;
    bool m_busy = false;
    bool m_on = false;
};
