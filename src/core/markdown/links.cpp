/*
 * Judges the parsed URL, requiring a host for web addresses and a path for mailto, so bare schemes
 * fail.
 */
#include "core/markdown/links.h"

namespace Markdown {

bool opens(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace Markdown
