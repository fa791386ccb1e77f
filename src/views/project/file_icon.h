#pragma once

#include <QString>

struct FileRow;

namespace FileIcon {

//! The symbol name ("folder", "doc.text", "photo", …) that stands for a tree node,
//! so the same node shows the same icon everywhere. Folder first, then stories and
//! epics, then the kind, then the lower-cased extension; "doc" for no node and for
//! anything unknown. Pure.
QString symbol(const FileRow *node);

} // namespace FileIcon
