#pragma once

#include "core/chat/chat_upload.h"
#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

//! Folders of the tree as the chat's uploads name them: paths, targets and what the
//! upload card says about them. Pure; \a files is the project's tree by id.
namespace UploadPlaces {

using Files = QHash<QString, FileRow>;

//! The node's names from the top joined with "/" and followed by "/"; "/" for no id or
//! an id the tree does not hold.
QString folderPath(const Files &files, const std::optional<QString> &id);

//! A folder by its path (slashes at both ends ignored, names compared exactly): the
//! outer none when no folder has that path, an inner none for the top level.
std::optional<std::optional<QString>> folderId(const Files &files, const QString &path);

//! A classifier's path as a target: an existing folder (or the top level) unless
//! \a isNew; else, or when no folder has the path, a new folder named by its last part
//! ("uploads" when it has none).
UploadTarget target(const Files &files, const QString &path, std::optional<bool> isNew);

//! The top-level folder a new-folder target of \a name reuses: names compared without
//! white space at both ends and ignoring letter case.
std::optional<QString> topFolderNamed(const Files &files, const QString &name);

//! The card's option rows: the stored options, then the picked target when it is none of them.
QList<UploadTarget> cardOptions(const ChatUpload &upload);

//! The target as a path: "<name>/" for a new folder, else its folderPath().
QString label(const Files &files, const UploadTarget &target);

//! The short line under a target on the card.
QString hint(const Files &files, const UploadTarget &target);

//! Every folder with its path, by path in code-point order.
QList<std::pair<QString, QString>> folders(const Files &files);

//! Where a filed upload lies, for "Filed it in …": none when its node is gone, "/" at the
//! top level, else its folder's path.
std::optional<QString> filedLocation(const Files &files, const ChatUpload &upload);

} // namespace UploadPlaces
