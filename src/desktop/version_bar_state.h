#pragma once

#include "core/rows/file_rows.h"
#include "core/account/roles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! What the breadcrumb and version bar above one file shows, worked out from the file,
//! its versions and the desk's choices for it. Pure.
struct VersionBarState
{
    struct Segment
    {
        QString title; //!< "v3", "v4 draft"
        qint64 v = 0;
        bool on = false;
        bool draft = false;

        friend bool operator==(const Segment &, const Segment &) = default;
    };
    struct Changes
    {
        bool on = false;
        QString help;

        friend bool operator==(const Changes &, const Changes &) = default;
    };

    //! The project's slug, then the names down to the file.
    QStringList chain;
    //! The version switcher; empty when there is none.
    QList<Segment> segments;
    std::optional<Changes> changes;
    //! The version Restore would make the draft again.
    std::optional<qint64> restore;
    //! The draft a restore would overwrite, so the user is asked first.
    std::optional<qint64> restoreReplaces;
    //! The draft Approve approves: the latest version as the bar shows it; none while that
    //! version is not saved yet.
    std::optional<qint64> approve;

    //! \a unsaved: the latest version is waiting to be sent; its segment says so.
    static VersionBarState of(const FileRow &file, const QList<Version> &versions, const QString &projectSlug,
                              const QHash<QString, FileRow> &files, std::optional<qint64> shown,
                              std::optional<bool> changes, const QList<Role> &roles, bool unsaved = false);

    friend bool operator==(const VersionBarState &, const VersionBarState &) = default;
};

//! The draft mark of a file's tab: every version a draft, or a draft after an
//! approved version.
enum class FileMark { unapproved, redraft };

//! The mark of a file with \a versions (ascending), or none when its latest is no draft.
std::optional<FileMark> fileMark(const QList<Version> &versions);
