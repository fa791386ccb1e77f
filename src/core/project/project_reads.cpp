// ProjectModel: the record collections read as rows.
#include "core/project/project_model.h"

#include "core/planning/story_rights.h"

#include <algorithm>

namespace {

// Decodes the rows of one collection and leaves out each row that does not decode as T, so one
// malformed record does not fail the read. A collection that is not there gives an empty list. The
// rows come in the hash's order, which means nothing, so callers sort them.
template<typename T>
QList<T> recordsOf(const ProjectModel::Records &records, const QString &collection)
{
    QList<T> result;
    for (const QJsonValue &value : records.value(collection)) {
        if (std::optional<T> record = Json::tryDecode<T>(value))
            result.append(std::move(*record));
    }
    return result;
}

//! By criterion, then id; equal ones keep their order.
void sortCases(QList<TestCase> &cases)
{
    std::stable_sort(cases.begin(), cases.end(),
                     [](const TestCase &a, const TestCase &b) { return std::pair(a.ac, a.id) < std::pair(b.ac, b.id); });
}

// Lower ranks sort first. The match is exact, so "High", an empty text or an unknown word ranks 2,
// after "medium".
int severityRank(const QString &severity)
{
    if (severity == QLatin1String("high"))
        return 0;
    return severity == QLatin1String("medium") ? 1 : 2;
}

} // namespace

// An owner may be a person's id or a typed name. The id is tried first, among all people; the name
// or short name is then matched without regard to case, but only among the project's members. With
// a member named "Anna Berg", short "AB", the owner "ab" gives "Anna Berg". An owner that matches
// nobody is returned as it was written.
QString ProjectModel::ownerName(const QString &owner, const QHash<QString, Person> &people) const
{
    if (owner.isEmpty())
        return {};
    if (const auto found = people.constFind(owner); found != people.cend())
        return found->name;
    const QString lowered = owner.toLower();
    for (const Member &member : m_project.members) {
        const auto person = people.constFind(member.personId);
        if (person != people.cend() && (person->name.toLower() == lowered || person->shortName.toLower() == lowered))
            return person->name;
    }
    return owner;
}

QList<Risk> ProjectModel::risks() const
{
    // The sorted list is kept, so the decoding and sorting happen once. Code that changes the
    // "risk" records has to reset m_risks, or this goes on returning the old rows.
    if (!m_risks) {
        QList<Risk> result = recordsOf<Risk>(m_records, QStringLiteral("risk"));
        std::stable_sort(result.begin(), result.end(), [](const Risk &a, const Risk &b) {
            return std::pair(severityRank(a.severity), a.title) < std::pair(severityRank(b.severity), b.title);
        });
        m_risks = std::move(result);
    }
    return *m_risks;
}

QList<NoteComment> ProjectModel::comments() const
{
    QList<NoteComment> result = recordsOf<NoteComment>(m_records, QStringLiteral("comment"));
    std::stable_sort(result.begin(), result.end(), [](const NoteComment &a, const NoteComment &b) { return a.at > b.at; });
    return result;
}

QList<ChecklistItem> ProjectModel::checklist() const
{
    QList<ChecklistItem> result = recordsOf<ChecklistItem>(m_records, QStringLiteral("checklist"));
    std::stable_sort(result.begin(), result.end(), [](const ChecklistItem &a, const ChecklistItem &b) { return a.id < b.id; });
    return result;
}

QList<TestCase> ProjectModel::testCases(const QString &storyId) const
{
    // This decodes and groups the whole collection for one story; a caller that goes through many
    // stories should call testCasesByStory() once.
    return testCasesByStory().value(storyId);
}

QHash<QString, QList<TestCase>> ProjectModel::testCasesByStory() const
{
    QHash<QString, QList<TestCase>> result;
    for (TestCase &testCase : recordsOf<TestCase>(m_records, QStringLiteral("test_case"))) {
        // A case without a story belongs to no group and is dropped.
        if (testCase.storyId)
            result[*testCase.storyId].append(std::move(testCase));
    }
    for (QList<TestCase> &cases : result)
        sortCases(cases);
    return result;
}

QList<TestCase> ProjectModel::testCasesOf(const QSet<QString> &recordIds) const
{
    // In the collection's own order, so that equal cases stand as in testCasesByStory().
    QList<TestCase> result;
    const QHash<QString, QJsonValue> records = m_records.value(QStringLiteral("test_case"));
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // Filtered by row key before decoding, so only the requested rows pay for it. Ids that are
        // not in the collection are passed over.
        if (!recordIds.contains(it.key()))
            continue;
        if (std::optional<TestCase> testCase = Json::tryDecode<TestCase>(*it); testCase && testCase->storyId)
            result.append(std::move(*testCase));
    }
    sortCases(result);
    return result;
}

std::optional<NextMilestone> ProjectModel::nextMilestone() const
{
    return NextMilestone::read(m_facts.value(QLatin1StringView("nextMilestone")));
}

bool ProjectModel::isMine(const QString &owner, const std::optional<Person> &me)
{
    return StoryRights::isMine(owner, me);
}
