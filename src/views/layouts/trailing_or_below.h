#pragma once

#include "views/layouts/item_layout.h"

#include <optional>

//! Puts a side item (the second) at the trailing edge of a main item (the first) while
//! the main item keeps at least `minMain` of width; otherwise the side item wraps under
//! the main one, `below` lower and `indent` in. On a shared line the two sit by `align`:
//! Qt::AlignTop, Qt::AlignBottom, anything else centres them. The layout always takes
//! the whole width it is given. A hidden side item counts as none; items beyond the
//! second are neither measured nor placed.
class TrailingOrBelow : public ItemLayout
{
    Q_OBJECT
public:
    TrailingOrBelow(int spacing, int minMain, Qt::Alignment align, int below, int indent, QWidget *parent = nullptr);

    //! The main item's width when the side item of preferred width `sideWidth` shares the
    //! line at `width`; none when it wraps.
    std::optional<int> mainWidth(int width, int sideWidth) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! Both items side by side at their preferred widths.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QLayoutItem *mainItem() const;
    QLayoutItem *sideItem() const;
    //! Places the items within `area` (or only measures, when `place` is false);
    //! returns the height used.
    int arrange(const QRect &area, bool place) const;

    int m_minMain;
    Qt::Alignment m_align;
    int m_below;
    int m_indent;
};
