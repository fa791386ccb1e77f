#pragma once

#include "core/rows/file_rows.h"

#include <QList>

#include <optional>

namespace DocChanges {

//! Whether a document shows what changed in \a version: never without an earlier
//! version in \a versions; otherwise the explicit \a toggle when there is one; otherwise
//! only for a draft from version 2 up whose text is not empty.
bool on(const Version &version, const QList<Version> &versions, std::optional<bool> toggle);

//! The nearest version before \a version: the last of \a versions numbered below it.
std::optional<Version> earlier(const Version &version, const QList<Version> &versions);

//! A document's text as compared: for a story, without its first "**Status:**" line and
//! the line feeds right after it (a status line with no line feed after it stays).
QString bare(const QString &text, bool story);

} // namespace DocChanges
