#pragma once

#include "core/homes/lifecycle.h"
#include "core/rows/account_rows.h"
#include "core/rows/file_rows.h"
#include "core/rows/planning_rows.h"
#include "core/rows/project_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectModel;

//! What the developer's home reads of a project: the signed-in developer's stories by
//! status, the one shown in detail, its criteria, context and test cases.
namespace Homes {

//! A status group of the story list.
struct DevGroup
{
    QString status;
    QString label;
};
//! Ready, In progress (which takes the blocked stories too) and Review, in this order.
const QList<DevGroup> &devGroups();

//! Where a developer moves a story next, and the words of the button that does it.
struct DevStep
{
    QString status;
    QString label;
    friend bool operator==(const DevStep &, const DevStep &) = default;
};
//! Ready to in progress ("Start"), in progress to review ("Send to review"), blocked to
//! in progress ("Unblock"); none for any other status.
std::optional<DevStep> devNext(const QString &status);

//! The stories whose owner is \a me (by id, or name or short name in any letter case),
//! in story order; none without \a me.
QList<StoryRow> devMyStories(const ProjectModel &model, const std::optional<Person> &me);
//! True when the story's note begins with "Changed": its requirements changed while it was worked on.
bool devChanged(const StoryMeta &meta);
//! The rows of \a group among \a mine.
QList<StoryRow> devGroupRows(const QList<StoryRow> &mine, const DevGroup &group);
//! The story shown in detail: the picked one while it is mine, else the first changed
//! one, else the first in progress, else the first; none without stories.
std::optional<StoryRow> devSelected(const QList<StoryRow> &mine, const QString &picked);
//! "Sprint <n>" (with " and next" when one of \a mine is planned later), else the next
//! release's name, else "Backlog". \a cycle is the project's lifecycle when the caller
//! has it already; otherwise it is computed when needed.
QString devHint(const ProjectModel &model, const QList<StoryRow> &mine, const std::optional<Lifecycle> &cycle = {});

//! The open release after the next one, when some of its stories are ready to start.
struct DevComingNext
{
    QString release;
    qint64 ready = 0;
};
std::optional<DevComingNext> devComingNext(const Lifecycle &cycle);

//! The story's versions that its detail shows: the current one (the last that is no
//! draft, else the first) and the draft after it (the last, when a draft and not the only one).
struct DevVersions
{
    std::optional<Version> current;
    std::optional<Version> draft;
};
DevVersions devVersions(const QList<Version> &versions);
//! The criteria of \a draft that are not, word for word, among \a criteria, in draft order.
QStringList devAdded(const QStringList &criteria, const QStringList &draft);
//! The text under the "## Story" heading, trimmed; empty without the heading.
QString devStatement(const QString &markdown);
//! "Sprint <n>", else the story's release, else "Backlog".
QString devPlace(const StoryMeta &meta);
//! True when the user is a member with roles and the story is theirs, or they plan the
//! project (product owner, project manager or tech lead).
bool devMayMove(const ProjectModel &model, const std::optional<Person> &me, const StoryMeta &meta);

//! A document a story was built from, and the version it names.
struct DevBuiltFrom
{
    QString id;
    qint64 v = 0;
    friend bool operator==(const DevBuiltFrom &, const DevBuiltFrom &) = default;
};
//! The entries of a built-from array: objects with a text "id"; "v" cut toward zero to a
//! whole number, 0 when missing, no number, or not finite, clamped to the 64-bit range.
QList<DevBuiltFrom> devBuiltFrom(const QJsonValue &builtFrom);
//! The built-from value of a story: its last version's, else its current version's.
QJsonValue devBuiltFromOf(const QList<Version> &versions, const DevVersions &shown);
//! The requirement ids of the facts' "trace" that list \a storyId, in file-browser
//! order; none when the trace is missing or not an object of arrays of text.
QStringList devTrace(const QJsonObject &facts, const QString &storyId);
//! The sample architecture section of a sample story; empty for any other id.
QString devArchSection(const QString &storyId);

//! How a story's test cases stand.
struct DevQa
{
    qsizetype passed = 0;
    qsizetype failed = 0;
    qsizetype total = 0;
    friend bool operator==(const DevQa &, const DevQa &) = default;
};
DevQa devQa(const QList<TestCase> &cases);

} // namespace Homes
