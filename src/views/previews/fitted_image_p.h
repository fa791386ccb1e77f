/*
 * Paints one image centred in the widget, shrinking it when it is too large and leaving a smaller
 * one at its own size. A null image paints nothing.
 */
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

//! An image scaled to fit, never beyond its own size, centred.
class FittedImage : public QWidget
{
public:
    explicit FittedImage(QImage image = {}, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_image(std::move(image))
    {
    }

    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize size = m_image.size();
        // One side too long is enough to scale: 400 by 200 in a 200 by 200 widget becomes 200 by
        // 100.
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(rect().center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};
