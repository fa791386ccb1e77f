/*
 * Turns a picked picture file into a small square PNG, stores it, and keeps the owner's row and
 * the bucket in step. setImage() reads and squares the file, uploads the result, lets pointAt()
 * change the row, and deletes the replaced object last; removeImage() clears the row and then
 * deletes. With this order a failure on the way leaves at worst an unused object, not a row naming
 * a deleted one. info() is the one place that ties a kind to its bucket, table and column.
 */
#include "core/account/people_images.h"

#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

using Hosted::Query;

namespace People {

namespace {

// Edge of the canvas in pixels; squarePng() both scales and centres against it.
constexpr int side = 256;

struct KindInfo
{
    QString bucket;
    QString table;
    QString column;
    QString word;
};

// The photo case leaves the switch and is returned below it, so the function ends in a return
// whatever the value.
KindInfo info(ImageKind kind)
{
    switch (kind) {
    case ImageKind::workspaceLogo:
        return {QStringLiteral("workspace-logos"), QStringLiteral("workspaces"), QStringLiteral("logo_path"), QStringLiteral("logo")};
    case ImageKind::projectLogo:
        return {QStringLiteral("project-logos"), QStringLiteral("projects"), QStringLiteral("logo_path"), QStringLiteral("logo")};
    case ImageKind::photo:
        break;
    }
    return {QStringLiteral("avatars"), QStringLiteral("profiles"), QStringLiteral("avatar_path"), QStringLiteral("photo")};
}

//! Deletes \a path from \a bucket; a failure leaves an orphan, nothing more.
QCoro::Task<> removeQuietly(Hosted::Client &client, QString bucket, QString path)
{
    const QStringList paths{path};
    try {
        co_await client.storage().remove(bucket, paths);
    } catch (const std::exception &) {
    }
}

//! Points the column of row \a id at \a value and throws when no row changed, so a row
//! the caller may not change (or one that is gone) is not taken for success.
QCoro::Task<> pointAt(Hosted::Client &client, KindInfo where, QString id, QJsonValue value)
{
    // The update asks for the ids of the rows it changed, because an update that matches no row is
    // no error by itself; an empty reply is the only sign of it.
    QJsonObject values;
    values.insert(where.column, value);
    const Query update = Query(where.table).update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
    const QJsonArray changed = co_await client.execute(update);
    if (changed.isEmpty())
        throw Writes::Failure(QCoreApplication::translate("People", "That picture can't be changed: you may not change it, or it is gone."));
}

} // namespace

std::optional<QByteArray> squarePng(const QByteArray &data, bool fill)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Has to be set before read(), which applies the orientation; width and height below are then
    // those of the upright picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;

    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels, which would show wherever the picture doesn't cover
    // the square.
    canvas.fill(Qt::transparent);
    const qreal w = image.width();
    const qreal h = image.height();
    // For 1024 × 512 the ratios are 0.25 and 0.5. Filling takes 0.5: 512 × 256 drawn from x =
    // -128, so both sides are cut. Fitting takes 0.25: 256 × 128 drawn from y = 64, with clear
    // bands above and below.
    const qreal scale = fill ? std::max(side / w, side / h) : std::min(side / w, side / h);
    const QRectF target((side - w * scale) / 2, (side - h * scale) / 2, w * scale, h * scale);
    {
        // The block ends the painter before the canvas is saved; an image should not be read while
        // a painter is still active on it.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }

    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!canvas.save(&out, "PNG"))
        return std::nullopt;
    return png;
}

QString imagePath(ImageKind kind, const QString &id, qint64 msecs)
{
    return QStringLiteral("%1/%2-%3.png").arg(id, info(kind).word).arg(msecs);
}

QCoro::Task<> setImage(Hosted::Client &client, ImageKind kind, QString id, QString file,
                       std::optional<QString> previous)
{
    QFile picked(file);
    if (!picked.open(QIODevice::ReadOnly))
        throw Writes::Failure(picked.errorString());
    if (picked.size() > maxImageBytes)
        throw Writes::Failure(QCoreApplication::translate("People", "That image is over 10 MB. Pick a smaller one."));
    // Reads one byte past the limit, so a file that grew after the size check, or whose size was
    // reported too low, is still caught.
    const QByteArray contents = picked.read(maxImageBytes + 1);
    if (contents.size() > maxImageBytes)
        throw Writes::Failure(QCoreApplication::translate("People", "That image is over 10 MB. Pick a smaller one."));
    picked.close();
    const std::optional<QByteArray> png = squarePng(contents, kind == ImageKind::photo);
    if (!png)
        throw Writes::Failure(QCoreApplication::translate("People", "That file isn't an image Vantoly can read. Use a PNG, JPG or WebP."));

    const KindInfo where = info(kind);
    // The time in the name gives a new picture a new path, so a copy cached under the old path is
    // not shown in its place.
    const QString path = imagePath(kind, id, QDateTime::currentMSecsSinceEpoch());
    Hosted::UploadOptions options;
    options.contentType = "image/png";
    options.cacheControl = 31536000;
    co_await client.storage().upload(where.bucket, path, *png, options);

    std::exception_ptr failed;
    try {
        co_await pointAt(client, where, id, path);
    } catch (...) {
        // A handler may not contain co_await, so the error is kept here and the clean-up runs
        // after the block.
        failed = std::current_exception();
    }
    if (failed) {
        co_await removeQuietly(client, where.bucket, path);
        std::rethrow_exception(failed);
    }
    // Reached only once the row points at the new object, so nothing in that row still needs the
    // old one.
    if (previous && !previous->isEmpty())
        co_await removeQuietly(client, where.bucket, *previous);
}

QCoro::Task<> removeImage(Hosted::Client &client, ImageKind kind, QString id, std::optional<QString> previous)
{
    const KindInfo where = info(kind);
    co_await pointAt(client, where, id, QJsonValue::Null);
    if (previous && !previous->isEmpty())
        co_await removeQuietly(client, where.bucket, *previous);
}

} // namespace People
