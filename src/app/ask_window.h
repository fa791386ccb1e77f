#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

struct Styles;

//! The floating Ask window: frameless, above ordinary windows, as wide as its content.
//! Escape closes it.
class AskWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AskWindow(const Styles &styles, QWidget *parent = nullptr);

    //! The top-left corner for a window \a width wide on a screen whose free area is
    //! \a available: centred across, its top 22 % of the free height down.
    static QPointF defaultPosition(const QRectF &available, qreal width, qreal topFraction);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
