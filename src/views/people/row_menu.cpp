/*
 * Paints a square button with one symbol, made once at construction, and gives it an empty menu
 * for the caller to fill.
 */
#include "views/people/row_menu.h"

#include "views/theme/icon.h"
#include "views/theme/tokens.h"

#include <QMenu>
#include <QPainter>

namespace {

constexpr int rowMenuSize = 26;
constexpr int rowMenuSymbol = 13;
constexpr qreal rowMenuRadius = 6;

} // namespace

RowMenu::RowMenu(const Tokens &colors, const QString &subject, QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
    , m_icon(Icon::symbol(QStringLiteral("ellipsis"), colors[Color::Token::muted], rowMenuSymbol))
{
    setFixedSize(rowMenuSize, rowMenuSize);
    // A click opens the menu without taking the focus, as a tool button does.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("More for %1").arg(subject));
    // The button is the menu's parent, so the menu is deleted with it.
    setMenu(new QMenu(this));
}

FocusRing RowMenu::focusRing() const
{
    return {m_colors[Color::Token::brandText], 2, rowMenuRadius};
}

void RowMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Whole-number division: (26 - 13) / 2 = 6, which leaves 7 on the right and below.
    const int left = (width() - rowMenuSymbol) / 2;
    const int top = (height() - rowMenuSymbol) / 2;
    m_icon.paint(&painter, QRect(left, top, rowMenuSymbol, rowMenuSymbol));
}
