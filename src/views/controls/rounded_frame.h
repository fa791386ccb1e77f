#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

//! A rounded box painted behind its content: a fill and a border inside its edge.
struct FrameStyle
{
    QColor fill;              // none: not filled
    QColor border;            // none: no border
    qreal radius = 8;
    qreal borderWidth = 1;
    QList<qreal> dashes = {}; // in border widths; empty: a solid border
};

//! A rounded box painted behind its children from its style: a fill and a border
//! inside its edge.
class RoundedFrame : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedFrame(const FrameStyle &style, QWidget *parent = nullptr);

    const FrameStyle &style() const { return m_style; }
    void setStyle(const FrameStyle &style);

    //! Paints \a style's box in \a rect, for widgets that draw it behind more.
    static void paint(QPainter &painter, const QRectF &rect, const FrameStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FrameStyle m_style;
};
