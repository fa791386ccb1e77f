#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace Server {

class Database;

//! The demo project's coding: switched on over its GitHub connection, with one session
//! in each state a member meets (asking, working, draft open, merged, failed).
namespace CodeSeed {

//! \a ids maps role wire values to user ids; \a site is the server's address, for the
//! seeded draft's local page.
void run(Database &db, const QString &projectId, const QString &connectorId, const QHash<QString, QString> &ids,
         const QUrl &site);

} // namespace CodeSeed
} // namespace Server
