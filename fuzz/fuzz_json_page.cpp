/*
 * Compares the page reader with Qt's JSON parser on arbitrary bytes. Input the reader refuses ends
 * the run at once; for input it accepts, a parse error in Qt or a difference in rows, fields,
 * values or types traps.
 */
#include "core/rows/json_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

// Whatever the page reader takes, QJsonDocument reads as the same rows and values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json::Page> page = Json::Page::read(json);
    if (!page)
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != page->size())
        __builtin_trap();
    const QJsonArray rows = document.array();
    for (qsizetype index = 0; index < page->size(); ++index) {
        const QJsonObject object = rows.at(index).toObject();
        // Equal field counts together with the lookup of each field below show that neither side
        // has a field more. A key listed twice would trap here, as QJsonObject keeps one value per
        // key.
        if (!rows.at(index).isObject() || object.size() != qsizetype(page->row(index).size()))
            __builtin_trap();
        for (const Json::RawField &field : page->row(index)) {
            const QJsonValue expected = object.value(QLatin1StringView(field.key));
            const QJsonValue value = Json::valueOf(field.value);
            if (value != expected || value.type() != expected.type())
                __builtin_trap();
        }
    }
    return 0;
}
