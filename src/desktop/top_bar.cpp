/*
 * Lays out and paints the window's top bar. The constructor fixes the height and keeps the bottom
 * margin free for the rule that paintEvent draws, so added parts never cover it. Owners fill the
 * row from the leading edge in call order, so addSearch goes between the parts on either side.
 */
#include "desktop/top_bar.h"

#include "desktop/desk_paint_p.h"
#include "desktop/desk_styles.h"
#include "views/controls/labels.h"
#include "views/controls/vantoly_mark.h"

#include <QHBoxLayout>
#include <QPainter>

using Color::Token;

TopBar::TopBar(const Tokens &colors, const TopBarStyle &style, Color::Token fill, QWidget *parent)
    : QWidget(parent), m_colors(colors), m_style(style), m_fill(fill), m_row(new QHBoxLayout(this))
{
    setFixedHeight(style.height);
    m_row->setContentsMargins(style.leading, 0, style.trailing, style.rule);
    m_row->setSpacing(style.spacing);
}

void TopBar::fillBrand(QHBoxLayout *brand, const MarkStyle &mark, QWidget *parent) const
{
    brand->setSpacing(m_style.markGap);
    brand->addWidget(new VantolyMark(mark, m_style.markSize, parent));
    brand->addWidget(faceLabel(QStringLiteral("vantoly"), m_style.word, m_colors[Token::ink], parent));
}

QLabel *TopBar::slash(QWidget *parent) const
{
    return faceLabel(QStringLiteral("/"), m_style.slash, m_colors[Token::lineStrong], parent);
}

void TopBar::addSearch(QWidget *search)
{
    search->setMinimumWidth(m_style.searchMin);
    search->setMaximumWidth(m_style.searchMax);
    search->setFixedHeight(m_style.searchHeight);
    // The layout puts its own spacing once between two widgets, spacers not counted, so it is
    // taken off here: a spacer of 20 with a spacing of 8 adds 12, and the gap is 20 again.
    m_row->addSpacing(m_style.minSpacer - m_style.spacing);
    m_row->addStretch(1);
    m_row->addWidget(search, 4);
    m_row->addSpacing(m_style.minSpacer - m_style.spacing);
    m_row->addStretch(1);
}

void TopBar::paintSearchFrame(QPainter &painter, const QRect &rect, const TopBarStyle &style, const Tokens &colors)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, a one-pixel outline falls on whole pixels and stays inside the rectangle.
    const QPainterPath shape = DeskPaint::rounded(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), style.searchRadius);
    painter.fillPath(shape, colors[Token::bg]);
    painter.setPen(QPen(colors[Token::lineStrong], style.searchOutline));
    painter.drawPath(shape);
}

void TopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colors[m_fill]);
    painter.fillRect(QRect(0, height() - m_style.rule, width(), m_style.rule), m_colors[Token::line]);
}
