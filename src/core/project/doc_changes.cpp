/*
 * Settles whether a document shows its changes, which version it is compared with and what text
 * takes part. on() requires a lower-numbered version, the same condition under which earlier()
 * finds one in the same list.
 */
#include "core/project/doc_changes.h"

#include <QRegularExpression>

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

std::optional<Version> earlier(const Version &version, const QList<Version> &versions)
{
    // Searching from the back finds the nearest version only if the list ascends: for version 4
    // among 1, 2 and 4 it gives 2.
    const auto found = std::find_if(versions.crbegin(), versions.crend(),
                                    [&version](const Version &other) { return other.v < version.v; });
    return found == versions.crend() ? std::nullopt : std::optional(*found);
}

QString bare(const QString &text, bool story)
{
    if (!story)
        return text;
    // Multiline lets ^ match below the heading, where the status line stands.
    static const QRegularExpression statusLine(QStringLiteral("^\\*\\*Status:\\*\\*.*\n+"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = statusLine.match(text);
    if (!match.hasMatch())
        return text;
    return QString(text).remove(match.capturedStart(), match.capturedLength());
}

} // namespace DocChanges
