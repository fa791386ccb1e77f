#pragma once

#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class ProjectModel;

//! The badge of a markdown file in the tree: a file or save not on the server yet, a
//! blocked story of the running sprint, a draft waiting for approval (or a story note
//! that starts with "Changed"), or a new file whose only version is a draft. Only members
//! who may edit see badges.
struct TreeMark
{
    enum class Kind { unsaved, blocked, modified, added };

    //! The help texts of the badges, translated once for a pass over many files; the
    //! line of a draft is composed once for each version number.
    class Helps
    {
    public:
        Helps();

        const QString unsaved;
        const QString blocked;
        const QString added;
        //! "v<number> draft waiting for approval".
        const QString &waiting(qint64 number);

    private:
        const QString m_waiting;
        QHash<qint64, QString> m_waitingFor;
    };

    Kind kind;
    QString help;

    //! The badge of \a file for the signed-in member of \a model, or none.
    static std::optional<TreeMark> of(const ProjectModel &model, const FileRow &file);
    //! The same for a member who may edit, given the file's versions (ascending), the
    //! running sprint's number (none when no sprint runs), whether the file or its
    //! latest version is waiting to be sent (\a unsaved) and the texts of this pass.
    static std::optional<TreeMark> of(const FileRow &file, const QList<Version> &versions,
                                      std::optional<qint64> runningSprint, bool unsaved, Helps &helps);
    //! The running sprint's number from the facts of \a model; none when missing or unreadable.
    static std::optional<qint64> runningSprint(const ProjectModel &model);

    friend bool operator==(const TreeMark &, const TreeMark &) = default;
};
