/*
 * Turns the project's uploads, files, stories and risks into one list of entries for the signed-in
 * member. The member's roles, taken from the model, unlock entries, and owning a story, judged
 * from the profile, unlocks its blocked and changed entries even without a role. The blocks append
 * one after another, so the order of the code is the order of the list. Keys get a prefix where
 * the same file or story id could otherwise appear twice.
 */
#include "core/homes/needs.h"

#include "core/account/approval_check.h"
#include "core/account/roles.h"
#include "core/chat/chat_upload.h"
#include "core/homes/documents.h"
#include "core/planning/planning.h"
#include "core/planning/stories.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"

#include <QStringBuilder>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <tuple>
#include <vector>

namespace Homes {

namespace {

using Kind = HomeNeed::Kind;

bool byCodePoints(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
}

// Skips leading spaces: "  one two" gives "one". A text that is empty or only spaces comes back
// unchanged.
QString firstWord(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    if (start == text.size())
        return text;
    const qsizetype end = text.indexOf(QLatin1Char(' '), start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

QList<HomeNeed> needs(ProjectModel &model, const std::optional<Person> &me)
{
    // Stays empty when the signed-in id is no member; holds is then false for any role and the
    // last block is skipped.
    QList<Role> roles;
    if (const std::optional<Member> member = model.project().member(model.meId()))
        roles = member->roles;
    const auto holds = [&](Role role) { return roles.contains(role); };
    QList<HomeNeed> result;

    if (holds(Role::po)) {
        QList<ChatUpload> asking;
        for (const ChatUpload &upload : ChatUpload::stored(model)) {
            if (upload.status == QLatin1String("ask"))
                asking.append(upload);
        }
        std::sort(asking.begin(), asking.end(), [](const ChatUpload &a, const ChatUpload &b) {
            return a.name != b.name ? byCodePoints(a.name, b.name) : a.id < b.id;
        });
        for (const ChatUpload &upload : std::as_const(asking))
            result.append({upload.id, Kind::file, QStringLiteral("Choose a folder for %1").arg(upload.name),
                           QStringLiteral("Vantoly read it but isn't sure where it belongs.")});
    }

    // The drafts to approve, by name; each name is composed once, not at every comparison.
    ApprovalCheck mayApprove(roles);
    // The tuples point into the model's files and versions, so the model must not change until the
    // loop that builds the entries has finished.
    std::vector<std::tuple<QString, const FileRow *, const Version *>> byName;
    byName.reserve(size_t(model.files().size()));
    for (const FileRow &file : model.files()) {
        if (file.kind != QLatin1String("markdown") || file.docRole == QLatin1String("doc"))
            continue;
        const auto versions = model.versions().constFind(file.id);
        if (versions == model.versions().cend() || versions->isEmpty())
            continue;
        // Only the newest version matters: a draft v2 over a final v1 asks for approval, but a
        // final v3 on top ends that.
        const Version &latest = versions->last();
        // A blank draft is nothing to approve. Such a file can instead qualify for the writing
        // entry at the end, so no file gets both.
        if (!latest.isDraft() || QStringView(latest.content).trimmed().isEmpty() || !mayApprove.allows(file.docRole))
            continue;
        byName.emplace_back(file.name.normalized(QString::NormalizationForm_C), &file, &latest);
    }
    std::sort(byName.begin(), byName.end(), [](const auto &a, const auto &b) {
        const int names = std::get<0>(a).compare(std::get<0>(b));
        return names != 0 ? names < 0 : std::get<1>(a)->id < std::get<1>(b)->id;
    });
    // Drafts that would read alike, of the same name and version, name their folders.
    QHash<std::pair<QString, qint64>, int> alike;
    alike.reserve(qsizetype(byName.size()));
    for (const auto &[name, row, last] : byName)
        ++alike[{row->name, last->v}];
    // Many drafts share a folder, a note and an author: each folder's path is walked once,
    // and each line under a title composed once and shared.
    QHash<QString, QString> folderPaths;
    QHash<std::pair<QString, QString>, QString> lines;
    result.reserve(result.size() + qsizetype(byName.size()));
    for (const auto &[name, row, last] : byName) {
        const FileRow &file = *row;
        const Version &latest = *last;
        QString folder;
        // Two drafts called Notes, both at v2, count 2 and show their folders; a third Notes at v3
        // counts 1 and does not. A file without a parent keeps the short title.
        if (alike.value({file.name, latest.v}) > 1 && file.parentId) {
            auto folders = folderPaths.find(*file.parentId);
            if (folders == folderPaths.end())
                folders = folderPaths.insert(*file.parentId, Tree::path(model.files(), *file.parentId).join(u'/'));
            folder = *folders;
        }
        // Composed in one piece, as a name may hold "%1" itself.
        char digits[24];
        // to_chars writes no closing zero, so the returned pointer marks the end. The longest
        // 64-bit number takes 20 characters with its sign, which fits the buffer.
        const QLatin1String version(digits, std::to_chars(std::begin(digits), std::end(digits), latest.v).ptr);
        QString title = QStringLiteral("Approve ") % file.name % QLatin1String(" v") % version
                        % (folder.isEmpty() ? QLatin1String() : QLatin1String(" in ")) % folder;
        // The key needs both note and author, since the composed line contains both.
        auto line = lines.find({latest.note, latest.author});
        if (line == lines.end()) {
            const QString drafted = QStringLiteral("Drafted by ") % firstWord(latest.author) % u'.';
            line = lines.insert({latest.note, latest.author},
                                latest.note.isEmpty() ? drafted : QString(latest.note % u' ' % drafted));
        }
        result.append({file.id, Kind::approve, std::move(title), *line, file.id, latest.v});
    }

    const QList<StoryRow> stories = model.stories();
    // Grouping the test cases is skipped for members without the qa role, as only the review
    // entries read them.
    const QHash<QString, QList<TestCase>> testCases = holds(Role::qa) ? model.testCasesByStory() : QHash<QString, QList<TestCase>>();
    for (const StoryRow &row : stories) {
        // A story can give two entries, one for being blocked or in review and one for being
        // changed; the prefixes b-, r- and c- keep their keys distinct.
        const bool mine = ProjectModel::isMine(row.meta.owner, me);
        if (row.meta.status == QLatin1String("blocked") && (holds(Role::pm) || holds(Role::po) || mine))
            result.append({QStringLiteral("b-") + row.id, Kind::blocked, QStringLiteral("%1 is blocked").arg(row.meta.key),
                           row.meta.note.value_or(row.title), row.id});
        if (mine && row.meta.note && row.meta.note->startsWith(QLatin1String("Changed")))
            result.append({QStringLiteral("c-") + row.id, Kind::changed,
                           QStringLiteral("%1 changed while you were on it").arg(row.meta.key), *row.meta.note, row.id});
        if (row.meta.status == QLatin1String("in_review") && holds(Role::qa)) {
            const QList<TestCase> cases = testCases.value(row.id);
            // Only the exact status "pass" counts; a story without test cases reads "0 of 0 test
            // cases pass."
            const auto passed = std::count_if(cases.cbegin(), cases.cend(),
                                              [](const TestCase &c) { return c.status == QLatin1String("pass"); });
            result.append({QStringLiteral("r-") + row.id, Kind::review, QStringLiteral("Verify %1").arg(row.meta.key),
                           QStringLiteral("%1 of %2 test cases pass.").arg(passed).arg(cases.size()), row.id});
        }
    }

    if (holds(Role::pm)) {
        for (const Risk &risk : model.risks()) {
            // A missing owner and an empty one are treated alike. The entry names no file to open.
            if (risk.owner.value_or(QString()).isEmpty())
                result.append({risk.id, Kind::assign, QStringLiteral("Risk without an owner"), risk.title});
        }
    }

    if (holds(Role::ba) || holds(Role::po)) {
        QList<const StoryRow *> missing;
        for (const StoryRow &row : stories) {
            if (row.meta.status == QLatin1String("done"))
                continue;
            // Criteria that stand only in a draft above a final version do not count, because
            // current returns the final one. A story without versions is checked as empty text.
            const std::optional<Version> version = current(model, row.id);
            if (!Stories::hasCriteria(version ? version->content : QString()))
                missing.append(&row);
        }
        if (!missing.isEmpty()) {
            QStringList keys;
            for (const StoryRow *row : std::as_const(missing))
                keys.append(row->meta.key);
            const QString title = missing.size() == 1 ? QStringLiteral("1 story has no acceptance criteria")
                                                      : QStringLiteral("%1 stories have no acceptance criteria").arg(missing.size());
            // One entry covers the whole group: its sub line lists the keys and it opens the first
            // story of the list.
            result.append({QStringLiteral("criteria"), Kind::draft, title, keys.join(QStringLiteral(", ")), missing.first()->id});
        }
    }

    if (!roles.isEmpty()) {
        // The order sets the priority, and the break below lets one entry through at most: with a
        // written brief and an empty prd, the prd is offered and the architecture waits. A role
        // without a file is passed over.
        for (const QString &role : {QStringLiteral("brief"), QStringLiteral("prd"), QStringLiteral("architecture")}) {
            const std::optional<FileRow> file = doc(model, role);
            if (!file || docState(model, file->id) != DocState::empty || !mayApprove.allows(file->docRole))
                continue;
            result.append({QStringLiteral("e-") + file->id, Kind::draft, QStringLiteral("Write %1").arg(file->name),
                           QStringLiteral("Empty. Vantoly can draft it for you to edit."), file->id});
            break;
        }
    }
    return result;
}

} // namespace Homes
