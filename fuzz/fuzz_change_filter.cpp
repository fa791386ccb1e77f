/*
 * Parses arbitrary bytes as a change filter and matches what parses against a row with a string, a
 * number, a boolean and a null; the result is ignored, so the run looks for crashes.
 */
#include "realtime/change_filter.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto filter = Server::ChangeFilter::parse(text)) {
        const QJsonObject row{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("n"), 1},
                              {QStringLiteral("b"), true}, {QStringLiteral("z"), QJsonValue::Null}};
        filter->matches(row);
    }
    return 0;
}
