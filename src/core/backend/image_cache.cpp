/*
 * Downloads pictures over HTTP and keeps the decoded images in a size-limited memory cache. A URL
 * moves from the pending set to the cache, or just out of the set on failure, and one signal
 * reports the result.
 */
#include "core/backend/image_cache.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcImages, "app.vantoly.images")

namespace {

// Logos and photos are stored as 256-pixel PNGs; anything far larger is not one.
constexpr qint64 maxBytes = 10 * 1024 * 1024;
constexpr int transferTimeoutMs = 30'000;
// Cost in kilobytes.
constexpr int cacheKilobytes = 64 * 1024;

} // namespace

ImageCache::ImageCache(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_images(cacheKilobytes)
{
}

QImage ImageCache::image(const QUrl &url) const
{
    const QImage *cached = m_images.object(url);
    return cached ? *cached : QImage();
}

void ImageCache::fetch(const QUrl &url)
{
    if (m_images.contains(url) || m_pending.contains(url))
        return;
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Queued so that the signal arrives after fetch() has returned.
        QMetaObject::invokeMethod(this, [this, url] { Q_EMIT failed(url); }, Qt::QueuedConnection);
        return;
    }
    m_pending.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // Aborting finishes the reply with an error, so the handler below still clears the URL and
    // emits failed().
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        m_pending.remove(url);
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        if (image.isNull()) {
            qCDebug(lcImages) << "image not loaded:" << url.toDisplayString(QUrl::RemoveQuery) << reply->error();
            Q_EMIT failed(url);
            return;
        }
        // The cache owns the copy and may evict it. A 256 by 256 image at 4 bytes a pixel costs
        // 256, so 256 of them fill the cache.
        m_images.insert(url, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        Q_EMIT loaded(url, image);
    });
}
