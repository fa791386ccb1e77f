// A developer's acknowledgement of a changed story.
#include "core/edits/change_acknowledgements.h"

#include "core/backend/writes.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include <QPointer>

#include <exception>

using Hosted::Query;

// The store is also the QObject parent, so this object goes with it at the latest.
ChangeAcknowledgements::ChangeAcknowledgements(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<> ChangeAcknowledgements::acknowledge(QString storyId)
{
    Hosted::Client &client = m_store.client();
    const auto found = m_store.files().constFind(storyId);
    if (m_running.contains(storyId) || found == m_store.files().cend() || !found->story)
        co_return;
    // A copy, because changeFiles() below may move what `found` points to, and because a failure
    // needs the old note back.
    const StoryMeta before = *found->story;
    StoryMeta meta = before;
    meta.note.reset();
    // Marked before the request goes out, so a second call for this story returns at the check
    // above.
    m_running.insert(storyId);
    m_store.changeFiles({storyId}, [&](ProjectModel::Files &files) { files[storyId].story = meta; });

    // The changed row's id comes back, so a write the server applied to no row shows.
    const Query update = Query(QStringLiteral("files"))
                             .update({{"story", meta.toJson()}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("id"), storyId)
                             .select(QStringLiteral("id"));
    QPointer self(this);
    std::exception_ptr failure;
    try {
        const QJsonArray changed = co_await client.execute(update);
        // Thrown inside the try block so that an empty answer takes the same way back as a refused
        // write.
        if (changed.isEmpty())
            throw Writes::Failure(tr("The story is no longer there."));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the error is rethrown, else the story could not be acknowledged again.
    m_running.remove(storyId);
    if (failure) {
        // The note comes back, unless something newer shows in the story by now.
        if (m_store.files().value(storyId).story == std::optional<StoryMeta>(meta))
            m_store.changeFiles({storyId}, [&](ProjectModel::Files &files) { files[storyId].story = before; });
        std::rethrow_exception(failure);
    }
    // Reached only when the server has changed a row, so a failed write leaves no entry in the
    // log.
    ProjectEdits::of(m_store).records().log(
        QStringLiteral("acknowledged the %1 change to %2").arg(Homes::changeRequestName, meta.key), storyId);
}
