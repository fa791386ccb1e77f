#pragma once

#include "views/layouts/item_layout.h"

//! Shows its one item only when it is given at least `min` width (inclusive); below
//! that it is 0 high and the item's widget is hidden. Items beyond the first are
//! neither measured nor placed.
class AtLeast : public ItemLayout
{
    Q_OBJECT
public:
    explicit AtLeast(int min, QWidget *parent = nullptr);

    int min() const { return m_min; }

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int m_min;
    bool m_collapsed = false;
};
