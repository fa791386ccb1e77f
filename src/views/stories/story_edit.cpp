/*
 * Builds the writer that carries a StoryEdit to the model's edits: a status goes through
 * setStatus, another field through setStory with just that field set.
 */
#include "views/stories/story_edit.h"

#include "core/account/account.h"
#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"
#include "core/project/project_model.h"

#include <QPointer>

namespace {

// The parameters are taken by value so that they live in the coroutine across its awaits.
QCoro::Task<> write(QPointer<ProjectModel> model, QPointer<Account> account, StoryEdit edit)
{
    if (!model || !account)
        co_return;
    // Copied before the await, so the account is not needed once the write has started.
    const QHash<QString, Person> people = account->people();
    using Field = StoryEdit::Field;
    if (edit.field == Field::status) {
        co_await ProjectEdits::of(*model).stories().setStatus(edit.id, edit.text, std::nullopt, people);
        co_return;
    }
    StoryEdits::StoryChange change;
    switch (edit.field) {
    case Field::owner: change.owner = edit.text; break;
    case Field::points: change.points = edit.number; break;
    case Field::sprint: change.sprint = edit.number; break;
    case Field::epic: change.epic = edit.text; break;
    case Field::release: change.release = edit.text; break;
    // Handled above; listed so that the switch names every field.
    case Field::status: break;
    }
    co_await ProjectEdits::of(*model).stories().setStory(edit.id, change, people);
}

} // namespace

StoryWriter modelStoryWriter(ProjectModel &model, Account &account)
{
    // The writer may outlive the model or the account: a QPointer turns null on deletion, and
    // write then returns at once.
    return [model = QPointer(&model), account = QPointer(&account)](StoryEdit edit) {
        return write(model, account, std::move(edit));
    };
}
