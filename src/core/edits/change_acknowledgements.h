#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

class ProjectModel;

//! A developer's acknowledgement of a story whose requirements changed while they were
//! on it. Reached through ProjectEdits::acknowledgements().
class ChangeAcknowledgements : public QObject
{
    Q_OBJECT

public:
    explicit ChangeAcknowledgements(ProjectModel &store);

    //! Clears the story's note in the store at once, then writes the story's row with
    //! the note left out; once the server answers with the row it changed, logs
    //! "acknowledged the CR-14 change to <key>". A refused write, or one the server
    //! applied to no row, throws and puts the note back unless the story changed
    //! meanwhile. A story missing or without story fields, or one whose acknowledgement
    //! is still running, is left alone.
    QCoro::Task<> acknowledge(QString storyId);

    //! True while the acknowledgement of \a storyId runs.
    bool isRunning(const QString &storyId) const { return m_running.contains(storyId); }

private:
    ProjectModel &m_store;
    QSet<QString> m_running;
};
