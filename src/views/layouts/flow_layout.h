#pragma once

#include "views/layouts/item_layout.h"

//! Lays items out left to right and wraps them onto new lines like words: a line
//! breaks only when the next item would cross the right edge and the line already
//! holds one; an item wider than the line gets the line's width on a line of its
//! own. Items sit at the top of their line; each line is as high as its tallest item.
class FlowLayout : public ItemLayout
{
    Q_OBJECT
public:
    //! `spacing`: between neighbours on a line and between lines.
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! Everything on one line.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    //! Lays out (or only measures, when `place` is false) within `rect`; returns the
    //! size used. An unbounded width puts everything on one line.
    QSize arrange(const QRect &rect, bool place) const;

};
