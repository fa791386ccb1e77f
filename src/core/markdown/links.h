#pragma once

#include <QUrl>

namespace Markdown {

//! Whether a link in a document may be followed: http, https and mailto addresses
//! only, so that text written by someone else cannot launch local files or other
//! handlers. Other links stay inert.
bool opens(const QUrl &url);

} // namespace Markdown
