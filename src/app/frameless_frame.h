#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

//! Moves a frameless window when its background is dragged (a press that no child
//! took) and, when resizable, resizes it from a band along its edges, showing the
//! matching cursor over that band.
class FramelessFrame : public QObject
{
    Q_OBJECT
public:
    //! \a window is a top-level widget; the frame is its child.
    FramelessFrame(QWidget *window, bool resizable, int margin);
    ~FramelessFrame() override;

    //! The edges within \a margin of \a point inside \a rect; none outside it.
    static Qt::Edges edgesAt(const QRect &rect, const QPoint &point, int margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges resizeEdges(const QPointF &position) const;
    void showEdgeCursor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    bool m_resizable;
    int m_margin;
    bool m_overriding = false;
};
