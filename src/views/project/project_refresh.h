#pragma once

#include "core/project/project_changes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class ProjectModel;

//! The files of a project a screen has not yet followed: those added, changed or taken
//! out, or whose versions changed, by id; every file when \a all.
struct FileChanges
{
    QSet<QString> ids;
    bool all = false;

    bool touches(const QString &id) const { return all || ids.contains(id); }
};

//! What a project's plan is made of: its files, their versions and its facts.
inline constexpr ProjectChanges::Kinds planKinds =
    ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions | ProjectChanges::Kind::Facts;

//! Refreshes a screen of a project once, on the next turn of the event loop, after any
//! change of the kinds it follows, however many come in one turn, and tells it which
//! files changed meanwhile. The first refresh counts every file.
class ProjectRefresh : public QObject
{
public:
    using Refresh = std::function<void(const FileChanges &changes)>;

    //! The changes a screen follows: those of \a kinds; of the records, only those of
    //! \a collections, or of every collection when none is named.
    struct Followed
    {
        ProjectChanges::Kinds kinds;
        QStringList collections = {};
    };

    ProjectRefresh(ProjectModel &model, Followed followed, Refresh refresh, QObject *parent);

    //! Refreshes on the next turn; with \a all, as though every file had changed.
    void later(bool all = false);
    //! Refreshes at once with the changes noted so far.
    void now();
    //! Forgets the refresh asked for and the changes noted: the screen has just shown
    //! the whole project.
    void drop();

private:
    void note(const ProjectChanges &changes);
    bool follows(const ProjectChanges &changes) const;

    Followed m_followed;
    Refresh m_refresh;
    QTimer m_timer;
    FileChanges m_changes{.ids = {}, .all = true};
};
