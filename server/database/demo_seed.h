#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Server {

class LocalServer;

//! The demo data set: two workspaces, their people (one per role) and projects with
//! documents, stories, sprints, releases, chat and activity, dated from today.
namespace DemoSeed {

//! Seeds an empty server; returns each demo person's address and generated password,
//! which are also written to `demo-passwords` (mode 0600) in the data folder. Returns
//! nothing when the server already holds accounts.
QList<std::pair<QString, QString>> run(LocalServer &server);

} // namespace DemoSeed
} // namespace Server
