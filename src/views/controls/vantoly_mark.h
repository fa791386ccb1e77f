#pragma once

#include <QWidget>

struct MarkStyle;

//! The product mark: a lime rounded square with a dark "r", `size` × `size`.
class VantolyMark : public QWidget
{
    Q_OBJECT
public:
    VantolyMark(const MarkStyle &style, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const MarkStyle &m_style;
};
