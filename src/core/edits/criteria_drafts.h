#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class ProjectModel;

//! Acceptance criteria written into a story's draft for its owner to approve. Reached
//! through ProjectEdits::criteria().
class CriteriaDrafts : public QObject
{
    Q_OBJECT

public:
    explicit CriteriaDrafts(ProjectModel &store);

    //! Adds \a criteria to the story's latest version when it is a draft, else to a new
    //! draft after it, written by "Vantoly"; then logs "drafted acceptance criteria for
    //! <key> (v<n> draft)" on the server, where the channel brings it back. The store
    //! changes only once the server took the version: a draft approved meanwhile, or a
    //! version number taken meanwhile, throws Writes::Failure and logs nothing. A story
    //! without versions or story fields is left alone.
    QCoro::Task<> draft(QString storyId, QStringList criteria);

private:
    ProjectModel &m_store;
};
