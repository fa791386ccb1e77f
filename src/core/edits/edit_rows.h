#pragma once

#include "core/rows/file_rows.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

//! The rows and update bodies with which the project edits write the backend.
namespace EditRows {

//! A `files` insert row: every column but source always present, an absent value as
//! null; the body only when it is an object.
QJsonObject fileWrite(const QString &projectId, const FileRow &row);

//! A `file_versions` insert row; "built_from" is an empty array when there is none.
QJsonObject versionWrite(const QString &projectId, const Version &version);

//! The data of one activity line; "fileId" left out when there is none.
QJsonObject activityWrite(const QString &id, const QString &who, const QString &text, double at,
                          const std::optional<QString> &fileId);

//! A `project_records` row, its time written with When::fractional().
QJsonObject recordWrite(const QString &projectId, const QString &collection, const QString &id,
                        const QJsonValue &data, const QDateTime &at);

//! Now, in milliseconds since 1970 with the fraction kept.
double nowMilliseconds();

} // namespace EditRows
