#pragma once

#include "core/rows/file_rows.h"
#include "core/rows/planning_rows.h"
#include "core/rows/project_records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the QA home reads of a project: the stories to verify, the criteria a story is
// verified against, how its cases stand, and the words of its verdicts and prompts.
namespace Homes {

//! The version a story is verified against: the last approved one, else the first;
//! null without versions. Points into \a versions.
const Version *baseVersion(const QList<Version> &versions);
//! The criteria of the newest version that \a criteria lacks (exact text), in its
//! order, when that version is a draft following others; otherwise none.
QStringList draftCriteria(const QList<Version> &versions, const QStringList &criteria);

//! The QA home's lists, each in the order of the stories given.
struct QaLists
{
    QList<StoryRow> inReview{}; //!< status "in_review"
    QList<StoryRow> verified{}; //!< status "done" with at least one test case
    QList<StoryRow> bugs{};     //!< key starting with "BUG", any status
};
QaLists qaLists(const QList<StoryRow> &stories, const QHash<QString, QList<TestCase>> &cases);

//! The story in the verify pane: the picked one while it exists among \a stories, else
//! the first in review, else the first verified one.
std::optional<StoryRow> qaFocus(const QList<StoryRow> &stories, const QaLists &lists,
                                const std::optional<QString> &picked);

struct CaseTally
{
    qsizetype passed = 0;
    qsizetype failed = 0;
    qsizetype total = 0;
    //! At least one case, and every one passed.
    bool allPass() const { return total > 0 && passed == total; }
    friend bool operator==(const CaseTally &, const CaseTally &) = default;
};
CaseTally tally(const QList<TestCase> &cases);

//! A case's status after its \a pressed verdict: back to "untested" when it already had it.
QString nextVerdict(const QString &current, const QString &pressed);
//! The chat prompt that starts a bug report on story \a key, quoting the failing
//! case's \a text when there is one.
QString bugPrompt(const QString &key, const QString &text);
//! The first word of a display name; empty for none.
QString firstName(const QString &displayName);

} // namespace Homes
