#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/chat_rows.h"
#include "core/rows/file_rows.h"

#include <QHash>
#include <QString>

#include <optional>

//! The short status a drafts card shows beside a file the agent wrote.
namespace DraftStatus {

//! "removed" without \a file; "waiting for <approver>" while \a latest is a draft; else
//! "edited copy", "updated" or "new file" by the draft's kind. The approver is the first
//! name of the first member of \a project holding an approver role who has a profile in
//! \a people, else the first approver role's short name.
QString text(const ChatCard::DraftRef &draft, const std::optional<FileRow> &file, const std::optional<Version> &latest,
             const Project &project, const QHash<QString, Person> &people);

} // namespace DraftStatus
