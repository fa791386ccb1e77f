#pragma once

#include <QStyledItemDelegate>

struct DeskStyles;

//! Paints the palette's rows from PaletteModel's roles: a result as symbol, title and its
//! detail cut in the middle, filled when current; a heading or the empty text in muted type.
class PaletteDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PaletteDelegate(const DeskStyles &styles, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    //! A heading's or the empty text's font and margins.
    struct Text
    {
        const QFont &font;
        QMargins margins;
    };
    Text text(const QModelIndex &index) const;

    const DeskStyles &m_styles;
};
