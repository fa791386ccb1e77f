#pragma once

#include <QColor>
#include <QWidget>

//! A filled circle, `size` across.
struct DotStyle
{
    QColor color;
    int size = 6;
};

//! A filled circle in its style's colour and size, a mark beside words. Clicks go
//! through it to what lies under.
class Dot : public QWidget
{
    Q_OBJECT
public:
    explicit Dot(const DotStyle &style, QWidget *parent = nullptr);

    QColor color() const { return m_style.color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DotStyle m_style;
};
