#pragma once

#include <QHash>
#include <QStyledItemDelegate>

struct BoardStyle;

//! Paints a board card: key and points, the title on up to three lines, the note on
//! up to two, then the epic and the owner; its outline darkens under the pointer, and
//! the current card wears the focus ring while the keyboard is on its column.
class BoardCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    BoardCardDelegate(const BoardStyle &style, QObject *parent = nullptr);

    //! The width the cards are laid out for.
    void setWidth(int width) { m_width = width; }
    //! Whether the keyboard, not the mouse, put the focus on the column.
    void setKeyboardFocus(bool on) { m_keyboardFocus = on; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Layout
    {
        QRect key;
        QRect title;
        QRect note;
        QRect footer;
        int height = 0;
    };
    Layout layout(const QModelIndex &index, int width) const;

    //! A card's height, kept while its title, note and width stay: a list lays out
    //! every card again whenever one comes or goes.
    struct Measured
    {
        QString title;
        QString note;
        int width = 0;
        int height = 0;
    };

    const BoardStyle &m_style;
    int m_width = 200;
    bool m_keyboardFocus = false;
    mutable QHash<QString, Measured> m_heights;
};
