#pragma once

#include "views/theme/tokens.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPainter;
struct MarkStyle;
struct TopBarStyle;

//! The bar across the top of the main window, on the projects home and on the desk: room
//! at its leading edge for the window buttons, then one row of the parts its owner adds,
//! on the \a fill colour with a rule along the bottom. The helpers lay out what both
//! show: the mark and name, the slash before a crumb, and the search control in the
//! middle of the room left.
class TopBar : public QWidget
{
    Q_OBJECT
public:
    //! \a colors and \a style must outlive the bar.
    TopBar(const Tokens &colors, const TopBarStyle &style, Color::Token fill, QWidget *parent = nullptr);

    //! The row the parts go in, from the leading edge on.
    QHBoxLayout *row() const { return m_row; }
    //! Lays the mark and the name in \a brand, which may be a button's row.
    void fillBrand(QHBoxLayout *brand, const MarkStyle &mark, QWidget *parent) const;
    //! The "/" before a crumb.
    QLabel *slash(QWidget *parent) const;
    //! Adds \a search to the row: between 150 and 360 wide, in the middle of the room left
    //! and at least the style's spacer from the parts beside it.
    void addSearch(QWidget *search);
    //! The search control's frame: the page colour in a rounded rectangle, outlined.
    static void paintSearchFrame(QPainter &painter, const QRect &rect, const TopBarStyle &style,
                                 const Tokens &colors);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Tokens &m_colors;
    const TopBarStyle &m_style;
    Color::Token m_fill;
    QHBoxLayout *m_row;
};
