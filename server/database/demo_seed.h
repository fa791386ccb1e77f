#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Server {

class LocalServer;

//! The demo data set: two workspaces, their people (one per role) and projects with
//! documents, stories, sprints, releases, chat and activity, dated from today.
namespace DemoSeed {

//! The demo's own texts, or the same data with texts at their limits: names of 60
//! characters without a space, notes and titles of 150, markup and mnemonics that must
//! show as typed, emoji and right-to-left script.
enum class Texts { demo, atLimits };

//! Seeds an empty server; returns each demo person's address and generated password,
//! which are also written to `demo-passwords` (mode 0600) in the data folder. Returns
//! nothing when the server already holds accounts.
QList<std::pair<QString, QString>> run(LocalServer &server, Texts texts = Texts::demo);

} // namespace DemoSeed
} // namespace Server
