#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace Hosted {
class Client;
}

//! Logos of workspaces and projects and people's photos: a picked picture becomes a
//! 256 × 256 PNG in a public bucket, the owner's row points at it, and the picture it
//! replaces is deleted.
namespace People {

//! Which picture is meant; each has its bucket, table and column.
enum class ImageKind { workspaceLogo, projectLogo, photo };

//! Largest picture file accepted, in bytes (exactly this size passes).
inline constexpr qint64 maxImageBytes = 10 * 1024 * 1024;

//! The first image of \a data drawn centred on a transparent 256 × 256 canvas: scaled to
//! cover the square (cut on two sides) when \a fill, else to fit inside it. No value when
//! the data holds no decodable image. The orientation tag is applied, so phone photos stand upright.
std::optional<QByteArray> squarePng(const QByteArray &data, bool fill);

//! The object path "<id>/<logo|photo>-<ms since 1970>.png" for \a kind at \a msecs.
QString imagePath(ImageKind kind, const QString &id, qint64 msecs);

//! Reads \a file, squares it (fill for a photo), uploads it under a new path of the kind's
//! bucket, points the column of row \a id at it and then deletes \a previous (ignoring
//! that deletion's failure). Throws Writes::Failure for a file over 10 MB, one that is no
//! readable image, or a row that was not changed; otherwise the read, upload or update
//! error. When the update fails, the new object is deleted again.
QCoro::Task<> setImage(Hosted::Client &client, ImageKind kind, QString id, QString file,
                       std::optional<QString> previous);

//! Sets the column of row \a id to null, then deletes \a previous, ignoring that failure.
QCoro::Task<> removeImage(Hosted::Client &client, ImageKind kind, QString id, std::optional<QString> previous);

} // namespace People
