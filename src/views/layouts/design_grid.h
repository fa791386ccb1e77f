#pragma once

#include "views/layouts/item_layout.h"

//! Cards in equal columns: four from 800 wide, three from 600, else two; rows as high
//! as their tallest card at the cell width, `spacing` apart both ways. Asked for its
//! preferred size it assumes 600.
class DesignGrid : public ItemLayout
{
    Q_OBJECT
public:
    struct Shape
    {
        int columns = 2;
        qreal cell = 0;
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    //! The columns and the cell width for a width; a width that is no number gives two.
    static Shape shape(qreal width, qreal spacing);

    explicit DesignGrid(int spacing, QWidget *parent = nullptr);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> visibleItems() const;
    QList<int> rowHeights(const Shape &shape, const QList<QLayoutItem *> &items) const;
    int contentHeight(int width) const;
};
