/*
 * A story edit runs as a detached coroutine, and an exception from the writer becomes a sentence
 * in the card's failure label. Success leaves the label hidden, as runStoryEdit() put it before
 * the start.
 */
#include "views/stories/story_write_p.h"

#include "core/backend/error_text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

QString fieldName(StoryEdit::Field field)
{
    switch (field) {
    case StoryEdit::Field::status: return QCoreApplication::translate("StoryCard", "status");
    case StoryEdit::Field::owner: return QCoreApplication::translate("StoryCard", "owner");
    case StoryEdit::Field::points: return QCoreApplication::translate("StoryCard", "points");
    case StoryEdit::Field::sprint: return QCoreApplication::translate("StoryCard", "sprint");
    case StoryEdit::Field::epic: return QCoreApplication::translate("StoryCard", "epic");
    case StoryEdit::Field::release: return QCoreApplication::translate("StoryCard", "release");
    }
    return {};
}

// The parameters are taken by value because the coroutine outlives its caller; references could
// dangle after the first suspension.
QCoro::Task<> run(StoryWriter write, StoryEdit edit, QString key, QPointer<QLabel> failure)
{
    QString sentence;
    try {
        co_await write(edit);
        co_return;
    } catch (const std::exception &error) {
        sentence = QCoreApplication::translate("StoryCard", "Couldn't change the %1 of %2: %3")
                       .arg(fieldName(edit.field), key, errorMessage(error));
    }
    // The card may have been destroyed during the write; the QPointer is null then and the message
    // is dropped.
    if (failure) {
        failure->setText(sentence);
        failure->show();
    }
}

} // namespace

// The label must not be null. An empty writer only hides it.
void runStoryEdit(const StoryWriter &write, const StoryEdit &edit, const QString &key, QLabel *failure)
{
    failure->hide();
    if (write)
        run(write, edit, key, failure);
}
