/*
 * Checks a reply's row count by its Content-Range header alone, without decoding the body.
 */
#include "core/rows/row_pages.h"

namespace RowPages {

bool holdsRows(const Hosted::Response &response, qint64 count)
{
    const QByteArray range = response.header("Content-Range").split('/').first();
    const qsizetype dash = range.indexOf('-');
    bool firstOk = false, lastOk = false;
    const qint64 first = range.left(dash).toLongLong(&firstOk);
    const qint64 last = range.mid(dash + 1).toLongLong(&lastOk);
    // Both ends are inclusive: "0-999/5000" gives 999 - 0 + 1 = 1000 rows.
    return dash > 0 && firstOk && lastOk && last - first + 1 == count;
}

} // namespace RowPages
