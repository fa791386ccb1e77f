#pragma once

#include <QString>

//! The name and the kind of a file a person creates in the tree.
namespace NewFile {

//! \a typed trimmed of spaces and tabs, with ".md" appended when it holds no ".".
//! The caller replaces a name that is empty after trimming.
QString name(const QString &typed);

//! "markdown" (md, mdx, no extension), "csv", "board", or "text", by extension.
QString kind(const QString &fileName);

//! The text after the last "." of \a fileName in lower case; empty without a ".".
QString extension(const QString &fileName);

} // namespace NewFile
