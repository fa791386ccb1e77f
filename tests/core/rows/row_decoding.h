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

//! T::fromJson of the row \a text into \a decoded, from the parsed value; for a row type
//! that reads pages straight from their bytes, also from such a page, and the test fails
//! when the two differ or when the page reader leaves an object row to QJsonDocument.
template<typename T>
void decodeBothWays(const QByteArray &text, std::optional<T> &decoded)
{
    const QJsonValue value = ::json(text.constData());
    QVERIFY2(!value.isUndefined(), "the row's JSON text does not parse");
    decoded = Json::tryDecode<T>(value);
    if constexpr (requires(const Json::Source &source) { T::fromJson(source); }) {
        const std::optional<Json::Page> page = Json::Page::read("[" + text + "]");
        QVERIFY2(page || !value.isObject(), "the page reader leaves the row to QJsonDocument");
        if (!page)
            return;
        std::optional<T> fromPage;
        try {
            fromPage = T::fromJson(Json::Source(*page, 0));
        } catch (const Json::DecodeError &) {
        }
        QVERIFY2(fromPage == decoded, "the row reads otherwise from the page's bytes");
    }
}

//! The body of a decoding table with columns "json" (QByteArray) and "expected"
//! (std::optional<T>, no value when the row must fail).
template<typename T>
void checkDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<T>, expected);
    std::optional<T> decoded;
    decodeBothWays<T>(json, decoded);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(decoded.has_value(), expected.has_value());
    QVERIFY(decoded == expected);
}
