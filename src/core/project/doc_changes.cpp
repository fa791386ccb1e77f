#include "core/project/doc_changes.h"

#include <algorithm>

namespace DocChanges {

bool on(const Version &version, const QList<Version> &versions, std::optional<bool> toggle)
{
    const bool earlier = std::any_of(versions.cbegin(), versions.cend(),
                                     [&version](const Version &other) { return other.v < version.v; });
    if (!earlier)
        return false;
    if (toggle)
        return *toggle;
    return version.isDraft() && version.v >= 2 && !version.content.isEmpty();
}

} // namespace DocChanges
