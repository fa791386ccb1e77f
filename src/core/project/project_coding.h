#pragma once

#include <QString>

//! The coding sessions of one project. The project model creates and stops it; until
//! the sessions load it holds no settings, no sessions and no channel, and runs nothing.
class ProjectCoding
{
public:
    explicit ProjectCoding(QString projectId);

    QString projectId() const { return m_projectId; }

    //! Ends the work started for this project: results of tasks still running are
    //! dropped. Never fails; safe on a model that never started.
    void stop();

private:
    QString m_projectId;
    quint64 m_generation = 0;
};
