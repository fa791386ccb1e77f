#pragma once

#include <QString>

//! The connectors of one project. The project model creates and stops it; until the
//! connectors load it holds no list, no error and no channel, and runs nothing.
class ProjectConnectors
{
public:
    explicit ProjectConnectors(QString projectId);

    QString projectId() const { return m_projectId; }

    //! Ends the work started for this project: results of tasks still running are
    //! dropped. Never fails; safe on a model that never started.
    void stop();

private:
    QString m_projectId;
    quint64 m_generation = 0;
};
