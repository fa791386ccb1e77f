#pragma once

#include <QMargins>
#include <QWidgetItem>

//! Places its widget past the rectangle its layout gives it by \a outset on each side,
//! as a layout's margins can't be negative: a row's fill or a block's field reaches past
//! the text it lines up with. It asks for its widget's sizes less the outset.
class OutsetItem : public QWidgetItem
{
public:
    OutsetItem(QWidget *widget, const QMargins &outset);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QRect geometry() const override;

private:
    QSize taken(const QSize &size) const;

    QMargins m_outset;
};
