#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class ProjectModel;
struct RowChanges;

//! The files of a project a page has not yet followed: those added, changed or taken
//! out, or whose versions changed, by id; every file when \a all.
struct FileChanges
{
    QSet<QString> ids;
    bool all = false;

    bool touches(const QString &id) const { return all || ids.contains(id); }
};

//! Refreshes a planning page once, on the next turn of the event loop, after any
//! change of the project's files, versions or facts, however many come in one turn,
//! and tells it which files changed meanwhile. The first refresh counts every file.
class PlanningRefresh : public QObject
{
public:
    using Refresh = std::function<void(const FileChanges &changes)>;

    PlanningRefresh(ProjectModel &model, Refresh refresh, QObject *parent);

    //! Refreshes on the next turn; with \a all, as though every file had changed.
    void later(bool all = false);
    //! Refreshes at once with the changes noted so far.
    void now();

private:
    void note(const RowChanges &changes);

    Refresh m_refresh;
    QTimer m_timer;
    FileChanges m_changes{.ids = {}, .all = true};
};
