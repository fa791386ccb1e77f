#pragma once

#include <QString>

namespace Markdown {

//! \a text without a leading front-matter block: a "---" line, lines that each hold a
//! ":", are blank, begin with two spaces or with "- ", and a closing "---" line followed
//! by a line feed. Any other text comes back unchanged.
QString dropFrontMatter(const QString &text);

} // namespace Markdown
