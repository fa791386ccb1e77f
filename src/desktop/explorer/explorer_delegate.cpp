/*
 * Paints the explorer's rows straight from the ExplorerLine that each index carries under
 * LineRole. paint() picks a drawing by the line's kind, hands node lines to paintNode() and draws
 * the keyboard's focus ring last, on top. badgeRect() serves both the painting and helpEvent(), so
 * the area that answers with a tooltip is the area where the badge is drawn. The style and the
 * pulse are held by reference and read at each paint, so both must outlive the delegate.
 */
#include "desktop/explorer/explorer_delegate.h"

#include "desktop/desk_paint_p.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/explorer_view.h"
#include "views/controls/skeleton_pulse.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using Color::Token;

ExplorerDelegate::ExplorerDelegate(const ExplorerStyle &style, const SkeletonPulse &pulse, QObject *parent)
    : QStyledItemDelegate(parent), m_style(style), m_pulse(pulse)
{
}

// With an indent of 12 and an inset of 8, a node at depth 2 starts 2 * 12 + 8 = 32 pixels from the
// row's left edge.
int ExplorerDelegate::leading(const ExplorerStyle &style, int depth)
{
    return depth * style.indent + style.inset;
}

QSize ExplorerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), m_style.rowHeight};
}

void ExplorerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ExplorerStyle &s = m_style;
    const Tokens &c = s.colors;
    const ExplorerLine line = index.data(ExplorerModel::LineRole).value<ExplorerLine>();
    const QRect rect = option.rect;
    // The view goes on using this painter for other rows. The restore() at the end takes back the
    // opacity, font, pen and brush set below, so a branch must leave by break and not by return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (line.kind) {
    case ExplorerLine::Kind::root: {
        if (line.target)
            painter->fillRect(rect, c[Token::brandSoft]);
        int x = rect.left() + s.inset;
        DeskPaint::symbol(*painter, QStringLiteral("chevron.down"), c[Token::ink], s.chevronSize,
                          QRect(x, rect.top(), s.chevronColumn, rect.height()));
        x += s.chevronColumn + s.chevronGap;
        painter->setFont(s.root);
        painter->setPen(c[Token::ink]);
        // In a very narrow pane x can pass the right edge; the floor at 0 keeps a negative width
        // out of the rectangle and the eliding.
        const int width = std::max(0, rect.right() - x);
        painter->drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(s.root).elidedText(line.text, Qt::ElideRight, width));
        break;
    }
    case ExplorerLine::Kind::skeleton: {
        const int x = rect.left() + line.depth * s.indent + s.skeletonInset;
        painter->setOpacity(m_pulse.opacity());
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.skeleton.fill);
        const int mid = rect.center().y();
        painter->drawPath(DeskPaint::rounded(QRectF(x, mid - s.skeletonIcon / 2.0, s.skeletonIcon, s.skeletonIcon),
                                             s.skeletonIconRadius));
        // ExplorerState::lines() numbers the placeholders over skeletonDepths, so skeletonWidths
        // needs at least as many entries.
        const int bar = ExplorerState::skeletonWidths[line.index];
        painter->drawPath(DeskPaint::rounded(QRectF(x + s.skeletonIcon + s.skeletonGap, mid - s.skeletonBar / 2.0, bar,
                                                    s.skeletonBar),
                                             s.skeletonBarRadius));
        break;
    }
    case ExplorerLine::Kind::node:
        paintNode(*painter, rect, line);
        break;
    case ExplorerLine::Kind::more: {
        // One level deeper than the rows it belongs to: at depth 0 the label starts at one indent
        // plus moreInset.
        const int x = rect.left() + (line.depth + 1) * s.indent + s.moreInset;
        painter->setFont(s.more);
        painter->setPen(c[Token::muted]);
        painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          line.text);
        break;
    }
    case ExplorerLine::Kind::field:
        break;
    }
    // The cast gives null for any other kind of widget, and then no ring is drawn.
    const auto *view = qobject_cast<const ExplorerView *>(option.widget);
    if ((option.state & QStyle::State_HasFocus) && view && view->showsFocus()) {
        // The pen runs along the middle of the outline, so half its width falls outside it. With a
        // focusWidth of 2 the inset is 2, and the ring covers pixels 1 to 3 from the edge, inside
        // the row.
        const qreal inset = s.focusWidth / 2 + 1;
        painter->setPen(QPen(s.focusRing, s.focusWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), s.focusRadius, s.focusRadius);
    }
    painter->restore();
}

QRect ExplorerDelegate::badgeRect(const ExplorerStyle &style, const QRect &rect)
{
    // QRect::right() is the last pixel inside, one short of the real edge, hence the + 1. For a
    // row 200 wide from 0, an inset of 8 and a column of 16, the badge spans 176 to 192.
    const int right = rect.right() + 1 - style.inset;
    return {right - style.badgeColumn, rect.top(), style.badgeColumn, rect.height()};
}

bool ExplorerDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // Elsewhere on the row a tip still up is hidden, and returning true ends the event here. Over
    // the badge the base class shows the model's ToolTipRole, the mark's help.
    if (event->type() == QEvent::ToolTip && !badgeRect(m_style, option.rect).contains(event->pos())) {
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ExplorerDelegate::paintNode(QPainter &painter, const QRect &rect, const ExplorerLine &line) const
{
    const ExplorerStyle &s = m_style;
    const Tokens &c = s.colors;
    // One fill at most, the first that applies: a selected file that is also the active one looks
    // active.
    if (line.active)
        painter.fillRect(rect, c[Token::active]);
    else if (line.target)
        painter.fillRect(rect, c[Token::brandSoft]);
    else if (line.selected)
        painter.fillRect(rect, c[Token::hover]);

    int x = rect.left() + leading(s, line.depth);
    const int right = rect.right() + 1 - s.inset;
    const bool folder = line.node.isFolder();
    if (folder)
        DeskPaint::symbol(painter, line.open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                          c[Token::muted], s.chevronSize, QRect(x, rect.top(), s.chevronColumn, rect.height()));
    // Files get no chevron but keep its column, so their icons line up with those of the folders
    // beside them.
    x += s.chevronColumn + s.chevronGap;
    const bool markdown = !folder && line.node.kind == QLatin1String("markdown");
    DeskPaint::symbol(painter, line.symbol, c[markdown ? Token::stBlue : Token::muted], s.iconSize,
                      QRect(x, rect.top(), s.iconColumn, rect.height()));
    x += s.iconColumn + s.iconGap;

    Token tint = line.changed ? Token::stAmber : Token::ink;
    QString badge;
    if (line.mark) {
        switch (line.mark->kind) {
        case TreeMark::Kind::unsaved:
            tint = Token::muted;
            badge = QStringLiteral("\u2191");
            break;
        case TreeMark::Kind::blocked:
            tint = Token::stRed;
            badge = QStringLiteral("!");
            break;
        case TreeMark::Kind::modified:
            tint = Token::stAmber;
            badge = QStringLiteral("M");
            break;
        case TreeMark::Kind::added:
            tint = Token::stGreen;
            badge = QStringLiteral("U");
            break;
        }
    }
    const QRect badgeRect = ExplorerDelegate::badgeRect(s, rect);
    // The name runs to the inset when nothing follows it, and stops badgeGap before the column
    // when a badge or a dot does.
    const int nameRight = (badge.isEmpty() && !line.changed) ? right : badgeRect.left() - s.badgeGap;
    painter.setFont(s.name);
    painter.setPen(c[tint]);
    painter.drawText(QRect(x, rect.top(), std::max(0, nameRight - x), rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(s.name).elidedText(line.text, Qt::ElideMiddle, std::max(0, nameRight - x)));
    // The pen still holds the name's tint, so badge and name share a colour. A badge takes
    // precedence over the dot, as both use the same column.
    if (!badge.isEmpty()) {
        painter.setFont(s.badge);
        painter.drawText(badgeRect, Qt::AlignCenter, badge);
    } else if (line.changed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c[Token::stAmber]);
        // QRect::center() names a whole pixel, and 0.5 more reaches its middle. In a column 15
        // wide from 0 the center is 7, so a dot of 6 spans 4.5 to 10.5.
        painter.drawEllipse(QRectF(badgeRect.center().x() + 0.5 - s.dot / 2.0, badgeRect.center().y() + 0.5 - s.dot / 2.0,
                                   s.dot, s.dot));
    }
}
