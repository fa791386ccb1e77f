#pragma once

#include "views/controls/painted_button.h"

#include <QIcon>

class QMenu;
class Tokens;

//! The ellipsis at the end of a row, 26 × 26, that pops up the caller's menu; drawn as
//! its symbol alone, with the focus ring while the keyboard is on it.
class RowMenu : public PaintedButton
{
    Q_OBJECT
public:
    //! The menu is the caller's to fill; the button owns it. Screen readers call it
    //! "More for" \a subject, the person or address the row is about.
    RowMenu(const Tokens &colors, const QString &subject, QWidget *parent = nullptr);

    QMenu *items() const { return menu(); }

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Tokens &m_colors;
    QIcon m_icon;
};
