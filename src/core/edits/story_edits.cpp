// The metadata of stories and epics and the status line of their documents.
#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"

#include "core/edits/document_edits.h"
#include "core/edits/edit_text.h"
#include "core/edits/record_edits.h"
#include "core/planning/stories.h"
#include "core/planning/story_status.h"
#include "core/text/texts_p.h"
#include "platform/hosted/client.h"

#include <QPointer>

using Hosted::Query;
using EditText::nonEmpty;

namespace {

// No conditional expressions in the coroutines below: GCC 12 destroys their temporaries
// twice there.

QString orNone(const QString &text)
{
    // For log lines only; the word is not stored in the metadata.
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QString sprintText(qint64 sprint)
{
    // Sprint 0 stands for no sprint: 3 gives "3" and 0 gives "none".
    return sprint ? QString::number(sprint) : QStringLiteral("none");
}

} // namespace

StoryEdits::StoryEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<> StoryEdits::writeStoryRow(QString fileId, StoryMeta meta)
{
    Hosted::Client &client = m_store.client();
    std::optional<StoryMeta> before;
    // A file that is not in the store has nothing to show or roll back, but its column is still
    // written.
    if (m_store.files().contains(fileId)) {
        before = m_store.files().value(fileId).story;
        m_store.changeFiles({fileId}, [&](ProjectModel::Files &files) { files[fileId].story = meta; });
    }
    const Query update = Query(QStringLiteral("files"))
                             .update({{"story", meta.toJson()}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("id"), fileId);
    QPointer self(this);
    try {
        // If this throws, the check below also covers a file that has left the store: value() then
        // yields a default row whose empty story differs from the one written, so files[fileId]
        // cannot bring the file back as a blank row.
        co_await client.execute(update);
    } catch (...) {
        // The row goes back, unless something newer shows in it by now.
        if (self && m_store.files().value(fileId).story == std::optional<StoryMeta>(meta))
            m_store.changeFiles({fileId}, [&](ProjectModel::Files &files) { files[fileId].story = before; });
        throw;
    }
}

QCoro::Task<> StoryEdits::writeStory(QString fileId, StoryMeta meta, QHash<QString, Person> people)
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    // The column goes first: when it is refused, the exception leaves here and the document stays
    // untouched.
    co_await writeStoryRow(fileId, meta);
    if (!self)
        co_return;
    // Only a draft takes the new status line: an approved text stays as it was approved,
    // and the story column alone carries the change.
    const std::optional<Version> last = m_store.latest(fileId);
    if (!last || !last->isDraft())
        co_return;
    const std::optional<QString> content =
        EditText::withStatusLine(last->content, Stories::statusLine(meta, m_store.ownerName(meta.owner, people)));
    // No result, or a text that already has this status line, means there is nothing to write.
    if (!content || *content == last->content)
        co_return;
    // last() needs a non-empty list, which holds because latest() has just returned a version and
    // nothing has suspended since.
    m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].last().content = *content; });
    // Taken from DocumentEdits, so this update waits its turn with the other writes to the same
    // document that ask for one. The turn is held until the update has ended.
    const auto turn = co_await ProjectEdits::of(m_store).documents().documentTurn(fileId);
    if (!self)
        co_return;
    // A draft approved meanwhile keeps its text, as above.
    const Query update = Query(QStringLiteral("file_versions"))
                             .update({{"content", *content}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("file_id"), fileId)
                             .eq(QStringLiteral("v"), QString::number(last->v))
                             .eq(QStringLiteral("status"), QStringLiteral("draft"));
    co_await client.execute(update);
}

QCoro::Task<> StoryEdits::setStatus(QString fileId, QString status, std::optional<QString> note, QHash<QString, Person> people)
{
    const auto found = m_store.files().constFind(fileId);
    if (found == m_store.files().cend() || !found->story)
        co_return;
    // A copy, because the iterator must not be used after the store changes or the coroutine
    // suspends.
    StoryMeta meta = *found->story;
    // The same status without a note is no change at all; with a note, only the note is replaced.
    if (meta.status == status) {
        if (!note)
            co_return;
        meta.note = note;
    } else {
        meta.status = status;
        // A note explains the status it was given for, so moving on clears it: a story with a note
        // that moves to another status without a new one loses the old note. Only a move to
        // "blocked" without a note keeps it.
        if (note || status != QLatin1String("blocked"))
            meta.note = note;
    }
    QPointer self(this);
    co_await writeStory(fileId, meta, people);
    if (!self)
        co_return;
    QString line = QStringLiteral("moved %1 to %2").arg(meta.key, StoryStatus::labelFor(status));
    // Only a note given in this call is logged, not one that was kept from before.
    if (note)
        line += QStringLiteral(": ") + *note;
    ProjectEdits::of(m_store).records().log(line, fileId);
}

QCoro::Task<> StoryEdits::setStory(QString fileId, StoryChange change, QHash<QString, Person> people)
{
    const auto found = m_store.files().constFind(fileId);
    if (found == m_store.files().cend() || !found->story)
        co_return;
    const StoryMeta before = *found->story;
    StoryMeta meta = before;
    QStringList phrases;
    if (change.owner) {
        meta.owner = Texts::trimmedOfSpacesAndTabs(*change.owner);
        phrases.append(QStringLiteral("owner of %1 to %2").arg(meta.key, orNone(m_store.ownerName(meta.owner, people))));
    }
    if (change.points) {
        // Held to 0 to 100: 130 is stored as 100 and -5 as 0, and the log shows the stored number.
        meta.points = std::clamp<qint64>(*change.points, 0, 100);
        phrases.append(QStringLiteral("points of %1 to %2").arg(meta.key, QString::number(meta.points)));
    }
    if (change.sprint) {
        // A negative number becomes 0, which means no sprint.
        meta.sprint = std::max<qint64>(*change.sprint, 0);
        phrases.append(QStringLiteral("sprint of %1 to %2").arg(meta.key, sprintText(meta.sprint)));
    }
    if (change.epic) {
        meta.epic = nonEmpty(*change.epic);
        phrases.append(QStringLiteral("epic of %1 to %2").arg(meta.key, orNone(*change.epic)));
    }
    if (change.release) {
        meta.release = nonEmpty(*change.release);
        phrases.append(QStringLiteral("release of %1 to %2").arg(meta.key, orNone(*change.release)));
    }
    // Compared as a whole after trimming and clamping, so asking for the values already there
    // writes and logs nothing. When something did change, the line names every field that was
    // passed, including those that kept their value.
    if (meta == before)
        co_return;
    QPointer self(this);
    co_await writeStory(fileId, meta, people);
    // Points 5 and sprint 0 for a story with key K give "set the points of K to 5, sprint of K to
    // none".
    if (self)
        ProjectEdits::of(m_store).records().log(QStringLiteral("set the ") + phrases.join(QStringLiteral(", ")), fileId);
}
