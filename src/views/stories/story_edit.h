#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class Account;
class ProjectModel;

//! One change a story control asks for: a new status, or one field of the story.
struct StoryEdit
{
    enum class Field { status, owner, points, sprint, epic, release };

    QString id;       //!< the story or epic file
    Field field = Field::status;
    QString text{};   //!< the status, owner id, epic key or release name; empty clears
    qint64 number = 0; //!< the points or the sprint

    friend bool operator==(const StoryEdit &, const StoryEdit &) = default;
};

//! Writes one edit through the project model and throws when the write fails.
using StoryWriter = std::function<QCoro::Task<>(StoryEdit edit)>;

//! The writer of the story cards: the model's story edits, with the account's people read
//! when each edit runs. An edit that arrives after the model or the account is gone does
//! nothing.
StoryWriter modelStoryWriter(ProjectModel &model, Account &account);
