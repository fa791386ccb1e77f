#pragma once

#include <QFlags>
#include <QHash>
#include <QSet>
#include <QString>

//! What one merge into a project's store changed: the kinds of state it touched and,
//! for the keyed collections, the rows by id.
struct ProjectChanges
{
    enum class Kind : unsigned {
        Files = 1 << 0,
        Versions = 1 << 1,
        Chat = 1 << 2,
        Live = 1 << 3,
        Activity = 1 << 4,
        Facts = 1 << 5,
        Records = 1 << 6,
        Unread = 1 << 7,
        Compose = 1 << 8,
        Loaded = 1 << 9,
        Error = 1 << 10,
        Joined = 1 << 11,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    Kinds kinds = {};
    //! The files added, changed or taken out.
    QSet<QString> files = {};
    //! The files whose list of versions came, changed or went.
    QSet<QString> versions = {};
    //! The records added, changed or taken out, by collection.
    QHash<QString, QSet<QString>> records = {};

    bool isEmpty() const { return !kinds; }
    bool has(Kind kind) const { return kinds.testFlag(kind); }
    //! The files whose row or versions changed.
    QSet<QString> fileIds() const { return files + versions; }
    //! Adds what \a other changed.
    void join(const ProjectChanges &other)
    {
        kinds |= other.kinds;
        files += other.files;
        versions += other.versions;
        for (auto collection = other.records.cbegin(); collection != other.records.cend(); ++collection)
            records[collection.key()] += collection.value();
    }

    friend bool operator==(const ProjectChanges &, const ProjectChanges &) = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProjectChanges::Kinds)
