#pragma once

#include "core/project/project_model.h"

#include <optional>

namespace EditText {

//! \a content with its first line that starts with "**Status:**" replaced by \a line,
//! taken literally; none when there is no such line.
std::optional<QString> withStatusLine(const QString &content, const QString &line);

//! The names from the top level down to \a id, joined with "/".
QString pathText(const ProjectModel::Files &files, const QString &id);

//! \a text, or none when it is empty.
inline std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace EditText
