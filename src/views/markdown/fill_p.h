#pragma once

#include <QPainter>
#include <QWidget>

//! A rounded rectangle in one colour filling the widget: rules, quote bars.
class Fill : public QWidget
{
public:
    Fill(const QColor &color, qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, m_radius > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    QColor m_color;
    qreal m_radius;
};
