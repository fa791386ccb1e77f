// Uploads into a folder and blob downloads.

#include "core/edits/file_edits.h"

#include "core/backend/blob_cache.h"
#include "core/backend/error_text.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

using Hosted::Query;

FileEdits::FileEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

// One file's failure is noted and the loop goes on with the next, so the result can name several
// failures while the other files are stored.
QCoro::Task<std::optional<QString>> FileEdits::upload(QStringList paths, std::optional<QString> into)
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    const QString projectId = m_store.project().id;
    QStringList failures;
    for (const QString &path : std::as_const(paths)) {
        if (!self)
            break;
        // Collected again for each file, because the tree changes during the loop and while an
        // upload is awaited.
        QStringList siblings;
        for (const FileRow &row : Tree::children(m_store.files(), into))
            siblings.append(row.name);
        // Failures are listed under this name, which the user picked, and not under the unique
        // name made from it.
        const QString diskName = QFileInfo(path).fileName();
        const QString name = Writes::uniqueName(diskName, siblings);

        std::optional<FileRow> stored;
        try {
            stored = co_await Writes::upload(path, projectId, into, name, m_store.meName());
        } catch (const std::exception &error) {
            failures.append(diskName + QStringLiteral(": ") + errorMessage(error));
            continue;
        }
        if (!self)
            break;
        // In the tree before the next file picks its name.
        m_store.changeFiles({stored->id}, [&](ProjectModel::Files &files) { files.insert(stored->id, *stored); });

        // The feed shows the folder with a closing slash: "docs" with a child "specs" gives
        // "docs/specs/", and the top level gives "/".
        const QString folder =
            into ? Tree::path(m_store.files(), *into).join(QLatin1Char('/')) + QLatin1Char('/') : QStringLiteral("/");
        const QJsonObject record = Writes::activityRecord(
            projectId, QStringLiteral("uploaded %1 to %2").arg(stored->name, folder), m_store.meShort(), stored->id);
        try {
            co_await client.execute(Query(QStringLiteral("project_records")).insert(record));
        } catch (const std::exception &) {
            // The file is stored; the feed line is only a record of it.
        }
        // The wait for the feed line may have outlived the store, so self is checked again. A
        // markdown file makes the whole store load anew; for other kinds the row inserted above is
        // enough.
        if (self && stored->kind == QLatin1String("markdown"))
            co_await m_store.load();
    }
    co_return failures.isEmpty() ? std::nullopt : std::optional(failures.join(QLatin1Char('\n')));
}

QCoro::Task<QString> FileEdits::download(QString fileId)
{
    Hosted::Client &client = m_store.client();
    const ProjectModel::Files &files = m_store.files();
    const auto found = files.constFind(fileId);
    // An unknown file and one whose body has no blobKey both end up without a key and get the same
    // failure.
    const std::optional<QString> key = found == files.cend() ? std::nullopt : found->bodyString(QStringLiteral("blobKey"));
    if (!key)
        throw Writes::Failure(QStringLiteral("This file has no stored copy to download."));
    const std::optional<QString> target = BlobCache::path(BlobCache::root(), m_store.project().id, fileId, found->name);
    if (!target)
        throw Writes::Failure(QStringLiteral("This file's name can't be used for a local copy."));
    // A copy already there is returned without a request.
    if (QFileInfo::exists(*target))
        co_return *target;

    // Key and target are copies, and nothing of the store is used after this wait, so the store
    // may change or go during the download.
    const QByteArray bytes = co_await client.storage().download(QStringLiteral("project-files"), *key);
    if (!QDir().mkpath(QFileInfo(*target).absolutePath()))
        throw Writes::Failure(QStringLiteral("Couldn't create the folder for %1.").arg(*target));
    // QSaveFile writes to a temporary file and renames it on commit. A write that breaks off
    // leaves no partial file at the target, which the check above would later return as a finished
    // copy.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Writes::Failure(QStringLiteral("Couldn't save %1: %2").arg(*target, file.errorString()));
    co_return *target;
}
