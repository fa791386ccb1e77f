#include "core/edits/story_moves.h"

#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"
#include "core/project/project_model.h"

#include <QPointer>

namespace {

std::optional<StoryMeta> storyOf(const ProjectModel &model, const QString &fileId)
{
    const auto found = model.files().constFind(fileId);
    return found == model.files().cend() ? std::nullopt : found->story;
}

} // namespace

QCoro::Task<> StoryMoves::move(QString fileId, QString status, QHash<QString, Person> people)
{
    ProjectModel &model = m_model;
    QPointer guard(&model);
    const std::optional<StoryMeta> before = storyOf(model, fileId);
    const std::optional<Version> latest = model.latest(fileId);
    std::exception_ptr failure;
    try {
        co_await ProjectEdits::of(model).stories().setStatus(fileId, status, std::nullopt, people);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !guard)
        co_return;
    // The row is written first, then a draft's status line: an unchanged document means
    // the row was not stored. A row that no longer shows this move changed meanwhile.
    const std::optional<StoryMeta> now = storyOf(model, fileId);
    if (before && now && now->status == status && before->status != status && model.latest(fileId) == latest)
        model.changeFiles({fileId}, [&](ProjectModel::Files &files) { files[fileId].story = before; });
    std::rethrow_exception(failure);
}
