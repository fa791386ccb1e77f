/*
 * Picks the status words for a drafted file by a chain of tests in which the first match wins. A
 * missing file outranks everything, and a latest version that is a draft outranks the draft's
 * kind, so an updated draft reads as waiting until that changes.
 */
#include "core/chat/draft_status.h"

#include "core/account/roles.h"

namespace {

QString approver(const FileRow &file, const Project &project, const QHash<QString, Person> &people)
{
    const QList<Role> roles = approverRoles(file.docRole);
    for (const Member &member : project.members) {
        const bool approves = std::any_of(member.roles.cbegin(), member.roles.cend(),
                                          [&](Role role) { return roles.contains(role); });
        // An approver without a profile is passed over and the search goes on, so the order of
        // project.members decides who is named.
        const auto person = people.constFind(member.personId);
        if (approves && person != people.cend())
            return person->first();
    }
    // Reached when no approver can be named; constFirst() needs a list that is not empty, hence
    // the test.
    return roles.isEmpty() ? QStringLiteral("approval") : shortName(roles.constFirst());
}

} // namespace

namespace DraftStatus {

QString text(const ChatCard::DraftRef &draft, const std::optional<FileRow> &file, const std::optional<Version> &latest,
             const Project &project, const QHash<QString, Person> &people)
{
    if (!file)
        return QStringLiteral("removed");
    if (latest && latest->isDraft())
        return QStringLiteral("waiting for ") + approver(*file, project, people);
    if (draft.kind == QLatin1String("copy"))
        return QStringLiteral("edited copy");
    if (draft.kind == QLatin1String("updated-draft"))
        return QStringLiteral("updated");
    return QStringLiteral("new file");
}

} // namespace DraftStatus
