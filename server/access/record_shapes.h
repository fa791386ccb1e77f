#pragma once

#include <QJsonObject>
#include <QString>

namespace Server::RecordShapes {

//! Whether \a data holds a record of \a collection as the app reads it: every required field
//! there and every field of its JSON type (absent and null alike). A collection without a
//! shape holds no record.
bool fits(const QString &collection, const QJsonObject &data);

//! What a record of \a collection needs, for a refusal.
QString needs(const QString &collection);

} // namespace Server::RecordShapes
