#include "rest/rest_query.h"

#include <cstddef>
#include <cstdint>

using namespace Server;

// The input's lines: a select list, an order, a Range header, then filters (`name=value`).
// Whatever they hold, reading them either succeeds or refuses with the service's error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    const auto line = [&](qsizetype i) { return i < lines.size() ? lines.at(i) : QString(); };
    HttpRequest request;
    request.query = {{QStringLiteral("select"), line(0)}, {QStringLiteral("order"), line(1)}};
    request.headers = {{"range", line(2).toUtf8()}};
    for (qsizetype i = 3; i < lines.size(); ++i)
        request.query.append({lines.at(i).section(u'=', 0, 0), lines.at(i).section(u'=', 1)});

    try {
        RestQuery::parseSelect(line(0));
    } catch (const HttpError &) {
    }
    try {
        RestQuery::page(request);
    } catch (const HttpError &) {
    }
    // Between them these hold every column type.
    for (const char *name : {"chat_messages", "file_versions", "project_members"}) {
        const Table &table = *Schema::instance().table(QString::fromLatin1(name));
        try {
            RestQuery::filterConditions(request, table, QStringLiteral("t0"));
        } catch (const HttpError &) {
        }
        try {
            RestQuery::orderOf(request, table, QStringLiteral("t0"));
        } catch (const HttpError &) {
        }
    }
    return 0;
}
