/*
 * Draws the palette's rows and reports their heights, from PaletteModel's roles and the palette
 * part of DeskStyles. File and command rows have a fixed height and run from left to right as
 * symbol, title and detail. Headings and the empty text take font and margins from text(), which
 * sizing and painting share so that the two agree. The styles are held by reference and must
 * outlive the delegate.
 */
#include "desktop/palette_delegate.h"

#include "desktop/desk_paint_p.h"
#include "desktop/palette_model.h"
#include "desktop/desk_styles.h"

#include <QPainter>

using Color::Token;
using RowKind = PaletteModel::Kind;

PaletteDelegate::PaletteDelegate(const DeskStyles &styles, QObject *parent)
    : QStyledItemDelegate(parent), m_styles(styles)
{
}

// Meant for a heading or the empty text: another kind would get the empty text's look, so both
// callers test the kind first. The font in the result refers into the styles and is not a copy.
PaletteDelegate::Text PaletteDelegate::text(const QModelIndex &index) const
{
    const PaletteStyle &s = m_styles.palette;
    if (index.data(PaletteModel::KindRole).value<RowKind>() == RowKind::heading)
        return {s.heading, QMargins(s.inset, s.headingTop, s.inset, s.headingBottom)};
    return {s.empty, QMargins(s.inset, s.inset, s.inset, s.inset)};
}

QSize PaletteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PaletteStyle &s = m_styles.palette;
    const RowKind kind = index.data(PaletteModel::KindRole).value<RowKind>();
    if (kind == RowKind::file || kind == RowKind::command)
        return {option.rect.width(), s.rowHeight};
    const Text text = this->text(index);
    return {option.rect.width(), QFontMetrics(text.font).height() + text.margins.top() + text.margins.bottom()};
}

void PaletteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PaletteStyle &s = m_styles.palette;
    const Tokens &c = m_styles.colors;
    const QRect rect = option.rect;
    const QString title = index.data().toString();
    painter->save();
    const RowKind kind = index.data(PaletteModel::KindRole).value<RowKind>();
    if (kind == RowKind::heading || kind == RowKind::nothing) {
        const Text text = this->text(index);
        painter->setFont(text.font);
        painter->setPen(c[Token::muted]);
        painter->drawText(rect.marginsRemoved(text.margins), Qt::AlignVCenter | Qt::AlignLeft, title);
        painter->restore();
        return;
    }

    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, c[Token::hover]);
    int x = rect.left() + s.inset;
    // QRect::right() is the last pixel inside, hence the + 1: a row from 0, 300 wide, with an
    // inset of 10 gives 290, one past the last usable pixel.
    const int right = rect.right() + 1 - s.inset;
    DeskPaint::symbol(*painter, index.data(PaletteModel::SymbolRole).toString(),
                      c[Token(index.data(PaletteModel::TintRole).toInt())], s.iconSize,
                      QRect(x, rect.top(), s.iconFrame, rect.height()));
    x += s.iconFrame + s.rowGap;
    const QFontMetrics titleMetrics(s.title);
    // The title may take all the room that is left; the detail gets what remains after the text as
    // shown, cut or not.
    const QString shown = titleMetrics.elidedText(title, Qt::ElideRight, right - x);
    painter->setFont(s.title);
    painter->setPen(c[Token::ink]);
    painter->drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    x += titleMetrics.horizontalAdvance(shown) + s.rowGap;
    const QString detail = index.data(PaletteModel::DetailRole).toString();
    // A title that fills the row pushes x to or past right, and the detail is then left out
    // instead of being laid out in no width.
    if (!detail.isEmpty() && x < right) {
        painter->setFont(s.detail);
        painter->setPen(c[Token::muted]);
        painter->drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(s.detail).elidedText(detail, Qt::ElideMiddle, right - x));
    }
    painter->restore();
}
