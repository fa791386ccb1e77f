#pragma once

#include "core/rows/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>

//! A JSON value from its text; wrapped in an array so that scalars parse too.
inline QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

//! The body of a decoding table with columns "json" (QByteArray) and "expected"
//! (std::optional<T>, no value when the row must fail).
template<typename T>
void checkDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<T>, expected);
    const QJsonValue value = ::json(json.constData());
    QVERIFY2(!value.isUndefined(), "the row's JSON text does not parse");
    const std::optional<T> decoded = Json::tryDecode<T>(value);
    QCOMPARE(decoded.has_value(), expected.has_value());
    QVERIFY(decoded == expected);
}
