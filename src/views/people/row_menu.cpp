#include "views/people/row_menu.h"

#include "views/theme/icon.h"
#include "views/theme/tokens.h"

#include <QMenu>

RowMenu::RowMenu(const Tokens &colors, const QString &subject, QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(26, 26);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setIcon(Icon::symbol(QStringLiteral("ellipsis"), colors[Color::Token::muted], 13));
    setAccessibleName(tr("More for %1").arg(subject));
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; } "
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(new QMenu(this));
}
