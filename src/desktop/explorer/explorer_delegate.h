#pragma once

#include <QStyledItemDelegate>

class SkeletonPulse;
struct ExplorerStyle;
struct ExplorerLine;

//! Draws every line of the explorer's list: the root line, the placeholders, the nodes
//! with chevron, icon, name (cut in the middle) and badge or change dot, and the button
//! that unfolds a level. The placeholders take the pulse's opacity. The name field is a widget of its own over its line.
class ExplorerDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ExplorerDelegate(const ExplorerStyle &style, const SkeletonPulse &pulse, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    //! The left edge of a node's content at \a depth.
    static int leading(const ExplorerStyle &style, int depth);
    //! Where a node's badge stands in its line's \a rect.
    static QRect badgeRect(const ExplorerStyle &style, const QRect &rect);

    //! A mark's help shows over its badge only, not over the rest of the line.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintNode(QPainter &painter, const QRect &rect, const ExplorerLine &line) const;

    const ExplorerStyle &m_style;
    const SkeletonPulse &m_pulse;
};
