#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace Server {

//! Raw JSON text handling that keeps every value's text as written (so `4.0` stays
//! `4.0`). The input must already be valid JSON.
namespace JsonText {

//! The members of an object text, each with the raw text of its value.
QList<std::pair<QString, QByteArray>> members(QByteArrayView object);
//! The raw texts of an array's elements.
QList<QByteArray> elements(QByteArrayView array);
//! The JSON text of a string.
QByteArray quote(const QString &text);
//! The compact JSON text of \a value, as a JSON column stores it.
QString compact(const QJsonValue &value);
//! True when \a text is one valid JSON value (object, array or scalar).
bool isValid(QByteArrayView text);
//! True when an object anywhere in the valid JSON \a text names a key twice (escapes decoded).
bool hasDuplicateKeys(QByteArrayView text);
//! The first non-space character of \a text, or 0.
char firstChar(QByteArrayView text);

} // namespace JsonText
} // namespace Server
