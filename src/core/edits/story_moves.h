#pragma once

#include "core/rows/account_rows.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

class ProjectModel;

//! Moves stories from status to status, as a board drop asks. A move shows at once;
//! when the story's row could not be stored, the row is put back as it was (unless it
//! changed meanwhile) and the failure is thrown.
class StoryMoves
{
public:
    explicit StoryMoves(ProjectModel &model) : m_model(model) {}

    QCoro::Task<> move(QString fileId, QString status, QHash<QString, Person> people);

private:
    ProjectModel &m_model;
};
