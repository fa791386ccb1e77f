#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! Uploads of local files into the tree and downloads of stored blobs. Reached through
//! ProjectEdits::files().
class FileEdits : public QObject
{
    Q_OBJECT

public:
    explicit FileEdits(ProjectModel &store);

    //! Stores local files one after another into the folder \a into (none: the top level)
    //! under names unique among its children. Returns none when all were stored, else
    //! one line per failed file: "<name on disk>: <reason>". Never throws.
    QCoro::Task<std::optional<QString>> upload(QStringList paths, std::optional<QString> into);
    //! The path of a local copy of a blob file, downloaded into the cache on first use.
    //! Throws Writes::Failure for a node that is no stored blob or whose name can't be a
    //! file name, and the storage's or file system's error.
    QCoro::Task<QString> download(QString fileId);

private:
    ProjectModel &m_store;
};
