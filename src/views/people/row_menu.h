#pragma once

#include <QToolButton>

class QMenu;
class Tokens;

//! The ellipsis at the end of a row, 26 × 26, that pops up the caller's menu; drawn as
//! its symbol alone, without button chrome or a menu arrow.
class RowMenu : public QToolButton
{
    Q_OBJECT
public:
    //! The menu is the caller's to fill; the button owns it. Screen readers call it
    //! "More for" \a subject, the person or address the row is about.
    RowMenu(const Tokens &colors, const QString &subject, QWidget *parent = nullptr);

    QMenu *items() const { return menu(); }
};
