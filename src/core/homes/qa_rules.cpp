/*
 * Derives what the QA home shows from lists the caller hands in, keeping no state and changing
 * none of its input. qaLists groups the stories, and qaFocus combines those groups with the user's
 * pick to settle on one story. The version functions look at a story's history, and the rest count
 * test cases or build short texts. Statuses are compared as exact strings, so an unknown one
 * matches no branch and raises no error.
 */
#include "core/homes/qa_rules.h"

#include "core/planning/stories.h"

#include <QCoreApplication>

namespace Homes {

const Version *baseVersion(const QList<Version> &versions)
{
    // Searching from the end finds the newest approval even under a later draft: v1 approved, v2
    // approved, v3 draft gives v2. The result is the address of an element in the caller's list,
    // so that list must outlive it unchanged.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        if (it->status == QLatin1String("approved"))
            return &*it;
    }
    return versions.isEmpty() ? nullptr : &versions.first();
}

QStringList draftCriteria(const QList<Version> &versions, const QStringList &criteria)
{
    if (versions.size() < 2 || versions.last().status != QLatin1String("draft"))
        return {};
    QStringList added;
    // Criteria are compared whole, so a reworded one counts as added.
    for (const QString &criterion : Stories::criteria(versions.last().content)) {
        if (!criteria.contains(criterion))
            added.append(criterion);
    }
    return added;
}

QaLists qaLists(const QList<StoryRow> &stories, const QHash<QString, QList<TestCase>> &cases)
{
    QaLists lists;
    for (const StoryRow &row : stories) {
        if (row.meta.status == QLatin1String("in_review"))
            lists.inReview.append(row);
        else if (row.meta.status == QLatin1String("done") && !cases.value(row.id).isEmpty())
            lists.verified.append(row);
        // Separate from the chain above, so a BUG story in review lands in both inReview and bugs.
        if (row.meta.key.startsWith(QLatin1String("BUG")))
            lists.bugs.append(row);
    }
    return lists;
}

std::optional<StoryRow> qaFocus(const QList<StoryRow> &stories, const QaLists &lists,
                                const std::optional<QString> &picked)
{
    if (picked) {
        // The pick is sought among all stories, not just the lists, so a story in any status can
        // be shown.
        for (const StoryRow &row : stories) {
            if (row.id == *picked)
                return row;
        }
    }
    if (!lists.inReview.isEmpty())
        return lists.inReview.first();
    if (!lists.verified.isEmpty())
        return lists.verified.first();
    return std::nullopt;
}

CaseTally tally(const QList<TestCase> &cases)
{
    CaseTally result;
    result.total = cases.size();
    for (const TestCase &testCase : cases) {
        // Other statuses count only towards the total: three passes and one untested case give 3
        // of 4, and allPass() stays false.
        if (testCase.status == QLatin1String("pass"))
            ++result.passed;
        else if (testCase.status == QLatin1String("fail"))
            ++result.failed;
    }
    return result;
}

QString nextVerdict(const QString &current, const QString &pressed)
{
    return current == pressed ? QStringLiteral("untested") : pressed;
}

QString bugPrompt(const QString &key, const QString &text)
{
    // The key is filled in before the case's text is appended, so a "%1" inside that text stays as
    // typed.
    QString prompt = QCoreApplication::translate("Homes", "Log a bug on %1: ").arg(key);
    if (!text.isEmpty())
        prompt += QLatin1Char('"') + text + QLatin1Char('"') + QCoreApplication::translate("Homes", " fails. ");
    return prompt;
}

QString firstName(const QString &displayName)
{
    return displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

} // namespace Homes
