/*
 * Has SQLite build the whole outbox as one JSON array, so an empty table gives `[]`, and sends
 * that text as the body without parsing it again.
 */
#include "outbox_listing.h"

#include "database/database.h"

namespace Server {

HttpReply outboxListing(Database &db)
{
    const Table &outbox = *Schema::instance().table("outbox");
    const QVariant rows = db.scalar(QStringLiteral("SELECT json_group_array(json(r)) FROM (SELECT %1 AS r FROM outbox t0 "
                                                   "ORDER BY t0.created_at, t0.id)")
                                        .arg(Database::rowJsonSql(outbox, QStringLiteral("t0"))));
    return HttpReply::json(200, rows.toString().toUtf8());
}

} // namespace Server
