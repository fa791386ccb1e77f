/*
 * Draws a story as a card in a board column and tells the list how tall each row is. Both
 * sizeHint() and paint() rest on layout(), which stacks key, title, optional note and footer, so
 * the measured and drawn heights agree as long as the list's rows are m_width wide. Heights are
 * cached by story id, since wrapping text is the costly part.
 */
#include "views/planning/board_card_delegate.h"

#include "core/models/board_column_model.h"
#include "core/planning/backlog_figures.h"
#include "views/planning/board_style.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The cast is unchecked: the index must be valid and come straight from a BoardColumnModel, not
// from a proxy.
const BoardCardData &cardAt(const QModelIndex &index)
{
    return static_cast<const BoardColumnModel *>(index.model())->card(index.row());
}

//! The height of \a text wrapped to \a width, at most \a lines lines.
int wrappedHeight(const QFont &font, const QString &text, int width, int lines)
{
    const QFontMetrics metrics(font);
    const int most = metrics.lineSpacing() * lines;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), most), Qt::TextWordWrap, text);
    // With a line spacing of 18, a height of 17 and 3 lines, a text of five lines is cut to 54 and
    // an empty one still gets 17.
    return std::min(std::max(bounds.height(), metrics.height()), most);
}

} // namespace

BoardCardDelegate::BoardCardDelegate(const BoardStyle &style, QObject *parent)
    : QStyledItemDelegate(parent), m_style(style)
{
}

// Rectangles are relative to the card's top left. With padding 10, spacing 6, key 14, a title of
// 18, no note and a footer of 13, the title starts at 30, the footer at 54, and the height is 77.
BoardCardDelegate::Layout BoardCardDelegate::layout(const QModelIndex &index, int width) const
{
    const BoardCardData &card = cardAt(index);
    const int inner = width - 2 * m_style.cardPadding;
    Layout layout;
    int y = m_style.cardPadding;
    const int keyHeight = QFontMetrics(m_style.key).height();
    layout.key = QRect(m_style.cardPadding, y, inner, keyHeight);
    y += keyHeight + m_style.cardSpacing;
    const int titleHeight = wrappedHeight(m_style.cardTitle, card.story.title, inner, 3);
    layout.title = QRect(m_style.cardPadding, y, inner, titleHeight);
    y += titleHeight + m_style.cardSpacing;
    const QString note = card.story.meta.note.value_or(QString());
    // Without a note its rectangle stays null, which paint() tests, and no spacing is added for
    // it.
    if (!note.isEmpty()) {
        const int noteHeight = wrappedHeight(m_style.small, note, inner, 2);
        layout.note = QRect(m_style.cardPadding, y, inner, noteHeight);
        y += noteHeight + m_style.cardSpacing;
    }
    const int footerHeight = QFontMetrics(m_style.epic).height();
    layout.footer = QRect(m_style.cardPadding, y, inner, footerHeight);
    y += footerHeight + m_style.cardPadding;
    layout.height = y;
    return layout;
}

QSize BoardCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const StoryRow &story = cardAt(index).story;
    const QString note = story.meta.note.value_or(QString());
    Measured &measured = m_heights[story.id];
    // Only width, title and note can alter the height here; key, points, epic and owner take one
    // line whatever they say.
    if (measured.width != m_width || measured.title != story.title || measured.note != note)
        measured = {story.title, note, m_width, layout(index, m_width).height};
    // The gap belongs to the row but not to the card: paint() fills only the layout's height,
    // leaving the gap below it.
    return {m_width, measured.height + m_style.cardGap};
}

void BoardCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BoardCardData &card = cardAt(index);
    const Layout layout = this->layout(index, option.rect.width());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(option.rect.topLeft());
    // Half a pixel in, the one-pixel outline falls on whole pixels: a width of 200 runs from 0.5
    // to 199.5.
    const QRectF frame = QRectF(0, 0, option.rect.width(), layout.height).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    painter->fillPath(shape, m_style.card);
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(hover ? m_style.cardHover : m_style.cardLine, 1));
    painter->drawPath(shape);
    if (option.state.testFlag(QStyle::State_HasFocus) && m_keyboardFocus) {
        // A stroke is centred on its path, so moving in by half its width keeps the ring inside
        // the card's edge.
        const qreal inset = m_style.focusWidth / 2;
        QPainterPath ring;
        ring.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), 8, 8);
        painter->strokePath(ring, QPen(m_style.focusRing, m_style.focusWidth));
    }

    const StoryMeta &meta = card.story.meta;
    painter->setFont(m_style.key);
    painter->setPen(m_style.page.muted);
    painter->drawText(layout.key, Qt::AlignLeft | Qt::AlignVCenter, meta.key);
    painter->drawText(layout.key, Qt::AlignRight | Qt::AlignVCenter, BacklogFigures::pointsLabel(meta.points));

    painter->setFont(m_style.cardTitle);
    painter->setPen(m_style.page.ink);
    // Must wrap as wrappedHeight() measured; drawText() clips to the rectangle, which hides lines
    // past the third.
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, card.story.title);

    if (!layout.note.isNull()) {
        painter->setFont(m_style.small);
        painter->setPen(m_style.note);
        painter->drawText(layout.note, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *meta.note);
    }

    painter->setFont(m_style.epic);
    painter->setPen(m_style.page.muted);
    const QFontMetrics metrics(m_style.epic);
    const int ownerWidth = card.owner.isEmpty() ? 0 : metrics.horizontalAdvance(card.owner);
    painter->drawText(layout.footer, Qt::AlignRight | Qt::AlignVCenter, card.owner);
    // The owner is drawn whole and the epic gets what is left, less a gap of 6: a footer of 180
    // with an owner of 60 leaves 114. An owner wider than the footer leaves 0.
    const int epicWidth = std::max(layout.footer.width() - ownerWidth - 6, 0);
    painter->drawText(QRect(layout.footer.topLeft(), QSize(epicWidth, layout.footer.height())),
                      Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(card.epic, Qt::ElideRight, epicWidth));
    painter->restore();
}
