/*
 * Shows a fallback widget until the image for a URL is at hand, then draws the image in its place.
 * The constructor tries the cache first and otherwise waits for its loaded() signal; both ways end
 * in show().
 */
#include "views/controls/logo_image.h"

#include "views/theme/control_styles.h"
#include "core/backend/image_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

LogoImage::LogoImage(const TileStyle &style, ImageCache *cache, const QUrl &url, int size, qreal radius,
                     QWidget *fallback, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_url(url)
    , m_radius(radius)
    , m_fallback(fallback)
{
    setFixedSize(size, size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fallback, 0, Qt::AlignCenter);

    const QImage cached = cache->image(url);
    if (!cached.isNull()) {
        show(cached);
        return;
    }
    // The signal carries its URL, so images for others are passed over. With this widget as
    // context the connection ends when it is destroyed.
    connect(cache, &ImageCache::loaded, this, [this](const QUrl &loadedUrl, const QImage &image) {
        if (loadedUrl == m_url)
            show(image);
    });
    // Called after connecting, so that a signal sent during the call would not be missed.
    cache->fetch(url);
}

void LogoImage::show(const QImage &image)
{
    m_image = image;
    m_fallback->hide();
    update();
}

void LogoImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_radius, m_radius);

    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(bounds, m_style.logoBackground);
    // The whole image fits with its proportions kept: 200 by 100 in a tile of 40 becomes 40 by 20,
    // with 10 pixels of background above and below.
    QSizeF fitted = QSizeF(m_image.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(bounds.center());
    painter.drawImage(target, m_image);
    painter.restore();

    // The border is centred on the edge: half of it lies outside and is clipped, as drawn.
    painter.setPen(QPen(m_style.logoBorder, m_style.logoBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
