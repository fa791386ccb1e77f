#pragma once

#include "core/rows/account_rows.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! Sprints and releases: the planning records in the project's facts. Reached through
//! ProjectEdits::planning().
class PlanningEdits : public QObject
{
    Q_OBJECT

public:
    explicit PlanningEdits(ProjectModel &store);

    QCoro::Task<> planSprint(QString name, QString goal, QString start, QString end);
    //! The refusal to show when another sprint runs; none otherwise.
    QCoro::Task<std::optional<QString>> startSprint(qint64 number);
    //! Closes the running sprint \a number; its unfinished stories go to the next planned
    //! sprint when \a toNext, else to the backlog.
    QCoro::Task<> completeSprint(qint64 number, bool toNext, QHash<QString, Person> people);
    //! Removes a planned sprint; its stories go to the backlog.
    QCoro::Task<> deleteSprint(qint64 number, QHash<QString, Person> people);

    //! Changes the release named \a name (any letter case) or adds it; a rename carries
    //! the stories that name the release along.
    QCoro::Task<> updateRelease(QString name, std::optional<QString> rename, std::optional<QString> date,
                                std::optional<QString> state, std::optional<QString> note);
    //! Removes every release named \a name and clears it from the stories.
    QCoro::Task<> deleteRelease(QString name);

private:
    //! Sets \a keys in the facts, writes the whole object, then logs \a line.
    QCoro::Task<> writeFacts(QJsonObject keys, QString line);

    ProjectModel &m_store;
};
