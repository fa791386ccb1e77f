// The activity log, record upserts and the record collections of a project.
#include "core/backend/backend.h"
#include "core/text/days.h"
#include "core/rows/edit_rows.h"
#include "core/account/initials.h"
#include "core/project_edits_p.h"
#include "core/account/roles.h"
#include "core/planning/stories.h"
#include "core/project/tree.h"
#include "core/rows/uid.h"
#include "platform/hosted/client.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

using Hosted::Query;

namespace {

// The columns by which both upserts in this file recognise an existing row. The collection is
// among them, so two collections may use the same id.
const QString onRecordConflict = QStringLiteral("project_id,collection,id");

//! Upserts an activity row, dropping every error; holds nothing but the row.
QCoro::Task<> saveActivity(QJsonObject row)
{
    // log() doesn't await this task, so nobody could handle an exception from it. A failed write
    // therefore costs only the stored line, not the action that was logged.
    try {
        co_await Backend::db().execute(Query(QStringLiteral("project_records")).upsert(row, onRecordConflict));
    } catch (...) {
    }
}

// Rows that don't decode are skipped, so one malformed record doesn't hide the others. The records
// sit in a hash and come out in no fixed order, which is why each caller sorts the result.
template<typename T>
QList<T> decoded(const ProjectModel::Records &records, const QString &collection)
{
    QList<T> result;
    for (const QJsonValue &value : records.value(collection)) {
        if (std::optional<T> record = Json::tryDecode<T>(value))
            result.append(std::move(*record));
    }
    return result;
}

// Lower ranks sort first. Every word other than "high" and "medium", including an unknown or empty
// one, ranks last with 2.
int severityRank(const QString &severity)
{
    if (severity == QLatin1String("high"))
        return 0;
    return severity == QLatin1String("medium") ? 1 : 2;
}

} // namespace

namespace ProjectEdits {

// Replaces the first line that starts with the bold status label, or returns no value when there
// is none. With the line "**Status:** Done", the text "A\r\n**Status:** Draft\r\nB" becomes
// "A\r\n**Status:** Done\r\nB". The replacement goes by position, so backslashes in the new line
// are inserted literally.
std::optional<QString> withStatusLine(const QString &content, const QString &line)
{
    // The line ends before a carriage return, so documents with CRLF line ends keep them.
    static const QRegularExpression statusLine(QStringLiteral("^\\*\\*Status:\\*\\*[^\\r\\n]*"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = statusLine.match(content);
    if (!match.hasMatch())
        return std::nullopt;
    return QString(content).replace(match.capturedStart(), match.capturedLength(), line);
}

QString pathText(const ProjectModel::Files &files, const QString &id)
{
    return Tree::path(files, id).join(u'/');
}

} // namespace ProjectEdits

void ProjectModel::log(const QString &text, const std::optional<QString> &fileId)
{
    // Lines logged one after the other keep their order in the feed, even within one
    // millisecond: each gets a later time than the one before.
    static qint64 lastLogged = 0;
    // If the clock reads 1000 and the last line was logged at 1000, this one gets 1001. The times
    // keep rising even when the system clock is set back. The static is shared by all models in
    // the process.
    const qint64 at = std::max(QDateTime::currentMSecsSinceEpoch(), lastLogged + 1);
    lastLogged = at;
    const QString id = uid(QStringLiteral("a"));
    const QJsonObject data = EditRows::activityWrite(id, m_meShort, text, double(at), fileId);
    // The feed line is decoded from the same JSON that is sent to the server. It thus has the id
    // that onRecord() compares, and the echo of this write isn't added a second time.
    if (const std::optional<Activity> line = Json::tryDecode<Activity>(data))
        changeActivity([&](QList<Activity> &activity) { activity.prepend(*line); });
    saveActivity(EditRows::recordWrite(m_project.id, QStringLiteral("activity"), id, data,
                                       QDateTime::fromMSecsSinceEpoch(at, Qt::UTC)));
}

// Changes the local records first and then writes the row, so the views don't wait for the server.
// An error from the upsert reaches the awaiting caller, whose lines after the co_await then don't
// run; this is how an action that failed to save stays out of the activity log.
QCoro::Task<> ProjectModel::putRecord(QString collection, QString id, QJsonValue value, std::optional<QDateTime> at)
{
    changeRecords(collection, {id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(id, value); });
    // An explicit time wins, a comment without one gets the current time, and other collections
    // get the fixed epoch.
    QDateTime time = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    if (at)
        time = *at;
    else if (collection == QLatin1String("comment"))
        time = QDateTime::currentDateTimeUtc();
    co_await Backend::db().execute(Query(QStringLiteral("project_records"))
                                       .upsert(EditRows::recordWrite(m_project.id, collection, id, value, time),
                                               onRecordConflict));
}

// Tries the owner as a person id, then as a project member's full or short name in any letter
// case, and finally returns the text itself. An owner typed as "QA LEAD" thus becomes "QA Lead" if
// a member has that name.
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
    QList<Risk> result = decoded<Risk>(m_records, QStringLiteral("risk"));
    std::stable_sort(result.begin(), result.end(), [](const Risk &a, const Risk &b) {
        // Severity decides first and the title breaks ties, so a high risk titled "Z" comes before
        // a medium one titled "A".
        return std::pair(severityRank(a.severity), a.title) < std::pair(severityRank(b.severity), b.title);
    });
    return result;
}

QList<NoteComment> ProjectModel::comments() const
{
    QList<NoteComment> result = decoded<NoteComment>(m_records, QStringLiteral("comment"));
    // Newest first.
    std::stable_sort(result.begin(), result.end(), [](const NoteComment &a, const NoteComment &b) { return a.at > b.at; });
    return result;
}

QList<ChecklistItem> ProjectModel::checklist() const
{
    QList<ChecklistItem> result = decoded<ChecklistItem>(m_records, QStringLiteral("checklist"));
    // Ids compare as text, so "item10" comes before "item2".
    std::stable_sort(result.begin(), result.end(), [](const ChecklistItem &a, const ChecklistItem &b) { return a.id < b.id; });
    return result;
}

QList<TestCase> ProjectModel::testCases(const QString &storyId) const
{
    QList<TestCase> result = decoded<TestCase>(m_records, QStringLiteral("test_case"));
    result.removeIf([&](const TestCase &testCase) { return testCase.storyId != storyId; });
    // Follows the order of the story's acceptance criteria, since ensureTestCases() stores the
    // criterion's index in ac; the id only settles ties.
    std::stable_sort(result.begin(), result.end(),
                     [](const TestCase &a, const TestCase &b) { return std::pair(a.ac, a.id) < std::pair(b.ac, b.id); });
    return result;
}

std::optional<NextMilestone> ProjectModel::nextMilestone() const
{
    return NextMilestone::read(m_facts.value(QLatin1StringView("nextMilestone")));
}

// An owner may be stored as an id or as a typed name. The id must match exactly, while names match
// in any letter case.
bool ProjectModel::isMine(const QString &owner, const std::optional<Person> &me)
{
    if (owner.isEmpty() || !me)
        return false;
    const QString lowered = owner.toLower();
    return owner == me->id || lowered == me->name.toLower() || lowered == me->shortName.toLower();
}

QCoro::Task<> ProjectModel::addComment(QString text, std::optional<QString> fileId)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QStringList roles;
    if (const std::optional<Member> member = m_project.member(m_meId)) {
        for (const Role role : member->roles)
            roles.append(label(role));
    }
    const NoteComment comment{uid(QStringLiteral("c")), fileId,       m_meName, roles.join(QStringLiteral(" \u00b7 ")),
                              trimmed,                  EditRows::nowMilliseconds()};
    QPointer self(this);
    co_await putRecord(QStringLiteral("comment"), comment.id, comment.toJson());
    if (!self)
        co_return;
    QString place;
    // Looked up after the write, when the file may have been removed; the log line then names no
    // place.
    if (fileId && m_files.contains(*fileId))
        place = QStringLiteral(" on ") + m_files.value(*fileId).name;
    // Both values go into one arg() call, which fills the markers in a single pass. With chained
    // calls, a "%2" inside the first value would be taken for a marker.
    log(QStringLiteral("commented%1: \u201c%2\u201d").arg(place, People::leading(trimmed, 60)), fileId);
}

QCoro::Task<> ProjectModel::toggleChecklist(ChecklistItem item)
{
    ChecklistItem toggled = item;
    toggled.done = !item.done;
    QPointer self(this);
    co_await putRecord(QStringLiteral("checklist"), item.id, toggled.toJson());
    // item still holds the state before the toggle, so a done item is logged as reopened.
    if (self && item.done)
        log(QStringLiteral("reopened \u201c%1\u201d").arg(item.text));
    else if (self)
        log(QStringLiteral("checked off \u201c%1\u201d").arg(item.text));
}

QCoro::Task<> ProjectModel::assignRisk(Risk risk, QString owner)
{
    Risk assigned = risk;
    assigned.owner = owner;
    // A review date that is already set stays; otherwise the review falls a week from today.
    if (!assigned.review)
        assigned.review = Days::shortLabel(Days::add(Days::today(), 7));
    QPointer self(this);
    co_await putRecord(QStringLiteral("risk"), risk.id, assigned.toJson());
    if (!self)
        co_return;
    // The log names only the first word, so "Product Owner" becomes "Product". An owner without
    // words is used as it is.
    const QStringList words = owner.split(u' ', Qt::SkipEmptyParts);
    log(QStringLiteral("assigned the risk \u201c%1\u201d to %2").arg(risk.title, words.value(0, owner)));
}

QCoro::Task<> ProjectModel::ensureTestCases(QString storyId)
{
    // One existing test case is enough to stop here, so calling this again doesn't create
    // duplicates for the story.
    if (!testCases(storyId).isEmpty())
        co_return;
    const std::optional<Version> latestVersion = latest(storyId);
    if (!latestVersion)
        co_return;
    const QStringList criteria = Stories::criteria(latestVersion->content);
    QPointer self(this);
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        QString criterion = criteria[i];
        // Lowers the first letter, because the criterion now follows a prefix: "Given a user"
        // becomes "Check: given a user". The six replaced characters include the space.
        if (criterion.startsWith(QLatin1String("Given ")))
            criterion.replace(0, 6, QStringLiteral("given "));
        const TestCase testCase{uid(QStringLiteral("tc")), i, QStringLiteral("Check: ") + criterion,
                                QStringLiteral("untested"), storyId};
        co_await putRecord(QStringLiteral("test_case"), testCase.recordId(), testCase.toJson());
        // Checked in every round, because the next putRecord() call needs the model.
        if (!self)
            co_return;
    }
}

QCoro::Task<> ProjectModel::setTestCase(TestCase testCase, QString status)
{
    testCase.status = status;
    co_await putRecord(QStringLiteral("test_case"), testCase.recordId(), testCase.toJson());
}
