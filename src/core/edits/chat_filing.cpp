/*
 * Takes files attached to a chat message from local paths to nodes in the project tree, keeping
 * one upload record per file whose status runs from "reading" to "ask" or "filed", and to
 * "removed" when taken back. A send writes the records and chat rows first, then starts one read
 * per file; each read samples the file, asks the classifier for a folder and may go straight on to
 * filing. The agent is asked last, because its prompt names where the files ended up. Three tables
 * in memory tie the operations of a run together: where uploads came from, which are being read,
 * and which folders are still being created. The model can vanish at any suspension, so it travels
 * as a QPointer and is tested again after waits.
 */
#include "core/edits/chat_filing.h"

#include "core/edits/chat_edits.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/edits/tree_edits.h"
#include "core/account/initials.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/chat/upload_places.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "core/edits/edit_rows.h"
#include "core/rows/json_fields.h"
#include "core/rows/uid.h"
#include "core/text/when.h"
#include "platform/hosted/client.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <memory>
#include <vector>

using Hosted::Query;

namespace {

const QString uploadCollection = ChatUpload::collection();
// Stands as author and as actor in the feed line when a filing was automatic; otherwise the user's
// name is used.
const QString systemName = QStringLiteral("Vantoly");

// No conditional expressions in the coroutines below: GCC 12 destroys their temporaries
// twice there.

//! The local file each upload of this run was sent from, by upload id: "Put it there"
//! stores it when the upload was never filed.
QHash<QString, QString> &sentFiles()
{
    // Entries are added by a send and stay for the run, so a path may point to a file that has
    // since gone; fileIn() checks it before use.
    static QHash<QString, QString> files;
    return files;
}

//! The uploads a send of this run is reading now.
QSet<QString> &beingRead()
{
    // Tells a read in progress from one that an earlier run left behind: settleInterrupted() skips
    // the ids in here.
    static QSet<QString> ids;
    return ids;
}

//! The writes of the folders that resolve() is making, by folder id: a filing that
//! reuses such a folder waits until the server has it.
QHash<QString, QFuture<void>> &foldersBeingMade()
{
    static QHash<QString, QFuture<void>> writes;
    return writes;
}

// Swallows the failure, so callers can await it outside a try block or, like settleInterrupted(),
// not await it at all.
QCoro::Task<> putQuietly(QPointer<ProjectModel> model, ChatUpload upload)
{
    if (!model)
        co_return;
    try {
        co_await ProjectEdits::of(*model).records().putRecord(uploadCollection, upload.id, upload.toJson());
    } catch (const std::exception &) {
        // The model holds the record; the next write or load brings the server along.
    }
}

// Changes just the fields the card asks with; nodeId and blobKey stay, so a later filing can still
// find the content.
ChatUpload unreadable(ChatUpload upload)
{
    upload.status = QStringLiteral("ask");
    upload.summary = ChatFiling::unreadableSummary();
    upload.options.clear();
    upload.picked = UploadTarget::root();
    return upload;
}

//! What a file's first bytes say as text: at most 8000 bytes of a regular file decoded
//! strictly as UTF-8, cut to 2000 user-perceived characters. None for anything else.
std::optional<QString> sampleOf(const QString &path)
{
    constexpr qint64 maxBytes = 8000;
    constexpr int maxCharacters = 2000;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // read() returns an empty array for an empty file and for a failed read alike, so the error
    // state has to be asked for separately.
    const QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless makes a sequence left incomplete at the end of the bytes count as an error, where
    // a stateful decoder would hold it back for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return People::leading(text, maxCharacters);
}

//! sampleOf() on a worker thread, so a slow disk never holds the window.
QFuture<std::optional<QString>> sampleLater(const QString &path)
{
    // QPromise can be moved but not copied; the shared pointer keeps the lambda copyable and the
    // promise alive until the worker has finished it.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(sampleOf(path));
        promise->finish();
    });
    return future;
}

//! The classifier's answer; every key required.
struct Classified
{
    struct Target
    {
        QString path;
        std::optional<bool> isNew;

        static Target fromJson(const QJsonValue &value)
        {
            const Json::Fields fields(value, "classified target");
            return {fields.text("path"), fields.optionalBoolean("isNew")};
        }
    };

    bool confident = false;
    QString summary;
    Target suggestion;
    QList<Target> options;

    static Classified fromBody(const QByteArray &body)
    {
        // A body that is not JSON yields an empty object here, so it fails at the "confident"
        // check below like an answer without that key.
        const Json::Fields fields(QJsonDocument::fromJson(body).object(), "classification");
        const QJsonValue confident = fields.raw("confident");
        // toBool() would turn a missing or mistyped value into false without a word, hence the
        // explicit type check.
        if (!confident.isBool())
            throw Json::DecodeError("The classification has no \"confident\".");
        return {confident.toBool(), fields.text("summary"), Target::fromJson(fields.raw("suggestion")),
                fields.list<Target>("options")};
    }
};

QJsonObject classifyBody(const ChatUpload &upload, const std::optional<QString> &sample, const QStringList &folders)
{
    QJsonObject body{{QStringLiteral("name"), upload.name},
                     {QStringLiteral("mime"), upload.mime},
                     {QStringLiteral("size"), upload.size},
                     {QStringLiteral("folders"), QJsonArray::fromStringList(folders)}};
    // Without a sample the key is left out altogether, so the classifier has name, type and size
    // to go by.
    if (sample)
        body.insert(QStringLiteral("sample"), *sample);
    return body;
}

//! The node the upload was filed as, when the tree holds it and it is a file.
std::optional<FileRow> filedNode(const ProjectModel &model, const ChatUpload &upload)
{
    // The row is returned as a copy, so the caller can keep it across suspensions while the tree
    // changes. No id, a deleted node and a folder all give none, which sends fileIn() down the
    // storing path.
    if (!upload.nodeId)
        return std::nullopt;
    const auto found = model.files().constFind(*upload.nodeId);
    if (found == model.files().cend() || found->isFolder())
        return std::nullopt;
    return *found;
}

// Gives the id of the folder to file into, and none for the top level, which is also the result
// for a folder id the tree no longer holds. May suspend, so callers must test the model again.
QCoro::Task<std::optional<QString>> resolveIn(QPointer<ProjectModel> model, UploadTarget target)
{
    if (!target.isNewFolder()) {
        const std::optional<QString> id = target.folderId();
        if (id && model->files().contains(*id))
            co_return id;
        co_return std::nullopt;
    }
    QString name = target.newFolderName().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("uploads");
    if (const std::optional<QString> found = UploadPlaces::topFolderNamed(model->files(), name)) {
        // Files sent together are filed side by side. If two of them go to a new "Invoices", the
        // first creates it and the second finds it in the model, then waits here until the server
        // has answered for it.
        const QFuture<void> write = foldersBeingMade().value(*found);
        if (write.isValid())
            co_await write;
        co_return found;
    }
    // The exact name even beside a top-level file of that name: later filings to it
    // find this folder again instead of making "<name>-2", "<name>-3"…
    FileRow row;
    row.id = uid(QStringLiteral("f"));
    row.name = name;
    row.type = QStringLiteral("folder");
    // There must be no co_await between showing the folder and registering its future: another
    // filing could otherwise find the folder and have nothing to wait for.
    model->changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    QPromise<void> made;
    made.start();
    foldersBeingMade().insert(row.id, made.future());
    // Runs on success and when the insert throws; without finish() on the failing path, filings
    // waiting for this folder would never resume. Declared after row and made, so it is destroyed
    // before the objects it refers to.
    const auto done = qScopeGuard([&] {
        made.finish();
        foldersBeingMade().remove(row.id);
    });
    co_await model->client().execute(
        Query(QStringLiteral("files")).insert(EditRows::fileWrite(model->project().id, row)));
    // The folder exists on the server by now, so its id is returned even when the model is gone;
    // just the feed line is dropped.
    if (model)
        ProjectEdits::of(*model).records().log(QStringLiteral("created %1/").arg(name));
    co_return row.id;
}

// The strings are taken by value because they must live in the coroutine's frame while the request
// is under way. The client is a reference and has to outlast it.
QCoro::Task<> logFiling(Hosted::Client &client, QString projectId, QString text, QString who, QString fileId)
{
    try {
        co_await client.execute(
            Query(QStringLiteral("project_records")).insert(Writes::activityRecord(projectId, text, who, fileId)));
    } catch (const std::exception &) {
        // The upload is filed; the feed line is only a record of it.
    }
}

//! Writes the server's copy of an upload, stored at \a key, to the local file \a path.
QCoro::Task<QString> keptCopy(Hosted::Client &client, QString path, QString key)
{
    // QSaveFile puts the content at the path only on commit(), so a short or failed write leaves
    // no partial file to be uploaded as if it were whole.
    const QByteArray bytes = co_await client.storage().download(QStringLiteral("project-files"), key);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Writes::Failure(file.errorString());
    co_return path;
}

// Either moves the node the upload already has or stores the content anew. Failures inside the try
// block do not reach the caller: the record goes back to "ask" and the result is none, so the
// returned sentence is kept for the case where there is nothing to store.
QCoro::Task<std::optional<QString>> fileIn(QPointer<ProjectModel> model, ChatUpload upload,
                                           std::optional<UploadTarget> to, bool automatic, std::optional<QString> from)
{
    UploadTarget target = UploadTarget::root();
    if (to)
        target = *to;
    else if (upload.picked)
        target = *upload.picked;
    else if (upload.suggestion)
        target = *upload.suggestion;

    // Looked up before anything suspends; this row decides below between moving and storing.
    const std::optional<FileRow> node = filedNode(*model, upload);
    std::optional<QString> path = from;
    if (!path && sentFiles().contains(upload.id))
        path = sentFiles().value(upload.id);
    // A file deleted or moved on disk since the send counts as no path, which lets the server's
    // copy take over.
    if (path && !QFileInfo(*path).isFile())
        path.reset();
    if (!node && !path && !upload.blobKey) {
        const QString sentence = QStringLiteral("Attach the file again to file it.");
        co_return sentence;
    }
    // Without the local file, the copy the server keeps of it is stored in its place.
    QTemporaryDir kept;

    // Copied now, so that the upload and the feed line need not go back to the model for it after
    // suspending.
    const QString projectId = model->project().id;
    std::optional<QString> folder;
    // A handler may not contain co_await, so the catch block just sets this flag and the record is
    // written after it.
    bool failed = false;
    try {
        folder = co_await resolveIn(model, target);
        if (!model)
            co_return std::nullopt;
        if (node) {
            co_await ProjectEdits::of(*model).tree().move(node->id, folder);
        } else {
            // The temporary directory lives in this coroutine's frame, so the copy stays on disk
            // until the upload below has read it.
            if (!path)
                path = co_await keptCopy(model->client(), kept.filePath(QStringLiteral("kept")), *upload.blobKey);
            if (!model)
                co_return std::nullopt;
            // Gathered after the folder is known and the download is over, so the name is made
            // unique against the folder as it stands just before the upload.
            QStringList siblings;
            for (const FileRow &row : Tree::children(model->files(), folder))
                siblings.append(row.name);
            QString author = model->meName();
            if (automatic)
                author = systemName;
            const FileRow stored = co_await Writes::upload(*path, projectId, folder,
                                                           Writes::uniqueName(upload.name, siblings), author);
            if (!model)
                co_return std::nullopt;
            // The row enters the tree before the record that refers to it is written, so whoever
            // follows nodeId finds the node.
            model->changeFiles({stored.id}, [&](ProjectModel::Files &files) { files.insert(stored.id, stored); });
            // Set before the steps that may still throw. If the reload or the record write fails,
            // the "ask" record carries this id, and the next attempt moves the stored file instead
            // of uploading a second one.
            upload.nodeId = stored.id;
            upload.blobKey = stored.bodyString(QStringLiteral("blobKey"));
            if (stored.kind == QLatin1String("markdown"))
                co_await model->load();
        }
        if (!model)
            co_return std::nullopt;
        upload.status = QStringLiteral("filed");
        upload.picked = target;
        upload.automatic = automatic;
        // Uses putRecord() and not putQuietly(): a failure here has to reach the handler, so the
        // upload does not pass for filed.
        co_await ProjectEdits::of(*model).records().putRecord(uploadCollection, upload.id, upload.toJson());
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        upload.status = QStringLiteral("ask");
        co_await putQuietly(model, upload);
        co_return std::nullopt;
    }
    if (!model)
        co_return std::nullopt;
    // The awaits above gave the tree time to change; when the node is gone by now, there is no
    // name to log and the feed line is skipped.
    const auto stored = model->files().constFind(upload.nodeId.value_or(QString()));
    if (stored == model->files().cend())
        co_return std::nullopt;
    QString who = model->meShort();
    if (automatic)
        who = systemName;
    // Takes the name from the stored row, which can differ from the upload's own name when a
    // sibling already had that one.
    const QString text = QStringLiteral("filed %1 in %2").arg(stored->name, UploadPlaces::folderPath(model->files(), folder));
    co_await logFiling(model->client(), projectId, text, who, stored->id);
    co_return std::nullopt;
}

//! Ends the upload's mark as being read, which its send set.
QCoro::Task<> readIn(QPointer<ProjectModel> model, ChatUpload upload, QString path, QStringList folders, QString message)
{
    // Covers each way out, including the early return when the model is gone. It is destroyed
    // last, so the mark also spans the filing started from here.
    const auto done = qScopeGuard([id = upload.id] { beingRead().remove(id); });
    const std::optional<QString> sample = co_await sampleLater(path);
    std::optional<Classified> answer;
    try {
        answer = Classified::fromBody(co_await Writes::post(QStringLiteral("api/classify"), classifyBody(upload, sample, folders)));
    } catch (const std::exception &) {
        // Every failure reads the same: the card asks, the top level picked.
    }
    if (!model)
        co_return;
    UploadTarget into = UploadTarget::root();
    // A message forces filing whatever the confidence, because the agent is then told where the
    // files lie. With a message and an unsure answer the file goes to the suggestion, and with no
    // answer at all to the top level. Without a message, an unsure answer leaves the card asking.
    bool fileNow = !message.isEmpty();
    if (answer) {
        // Matched against the tree as it is now, not against the folder list sent with the
        // request, which may be out of date by the time the answer arrives.
        into = UploadPlaces::target(model->files(), answer->suggestion.path, answer->suggestion.isNew);
        upload.status = QStringLiteral("ask");
        upload.summary = answer->summary;
        upload.suggestion = into;
        upload.picked = into;
        upload.options.clear();
        for (const Classified::Target &option : std::as_const(answer->options))
            upload.options.append(UploadPlaces::target(model->files(), option.path, option.isNew));
        // Keeps an answered card from having no choice to offer: with an empty list, the
        // suggestion becomes the single option.
        if (upload.options.isEmpty())
            upload.options.append(into);
        fileNow = fileNow || answer->confident;
    } else {
        upload = unreadable(upload);
    }
    // The "ask" state with its choices is recorded before filing starts, so the card has an answer
    // to show while the file is being stored.
    co_await putQuietly(model, upload);
    if (model && fileNow)
        co_await fileIn(model, upload, into, true, path);
}

QJsonObject newChatRow(const ProjectModel &model, const QString &id, const QString &role, const QString &text, const QDateTime &at)
{
    return {{QStringLiteral("project_id"), model.project().id},
            {QStringLiteral("id"), id},
            {QStringLiteral("owner_id"), model.meId()},
            {QStringLiteral("role"), role},
            {QStringLiteral("text"), text},
            {QStringLiteral("streaming"), false},
            {QStringLiteral("at"), When::fractional(at)}};
}

QString mimeOf(const QString &name)
{
    // Goes by the name alone and never opens the file, so a path that cannot be read still gets a
    // type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

// Runs in a fixed order: records, chat rows, reads, then the agent. The uploads and paths lists
// share their indexes throughout, so neither may be filtered or reordered alone.
QCoro::Task<> sendIn(QPointer<ProjectModel> model, QStringList paths, QString message)
{
    if (paths.isEmpty())
        co_return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ChatUpload> uploads;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        ChatUpload upload;
        upload.id = uid(QStringLiteral("up"));
        upload.name = info.fileName();
        // A path that does not exist still becomes an upload, with size 0; its read then finds no
        // sample and carries on without one.
        upload.size = info.exists() ? info.size() : 0;
        upload.mime = mimeOf(upload.name);
        upload.status = QStringLiteral("reading");
        uploads.append(upload);
        sentFiles().insert(upload.id, path);
    }
    for (const ChatUpload &upload : std::as_const(uploads)) {
        // Marked before the first write, so a load meanwhile leaves them reading.
        beingRead().insert(upload.id);
    }
    // Written before the chat rows, so the cards refer to records the model already holds.
    for (const ChatUpload &upload : std::as_const(uploads))
        co_await putQuietly(model, upload);
    // No read has started yet, so there is no guard in readIn() to clear the marks; each early
    // return before the reads must do it by hand.
    if (!model) {
        for (const ChatUpload &upload : std::as_const(uploads))
            beingRead().remove(upload.id);
        co_return;
    }

    const QString userId = uid(QStringLiteral("m"));
    QJsonArray attachments;
    for (const ChatUpload &upload : std::as_const(uploads))
        attachments.append(QJsonObject{{QStringLiteral("uploadId"), upload.id}});
    QJsonObject userRow = newChatRow(*model, userId, QStringLiteral("user"), message, now);
    userRow.insert(QStringLiteral("attachments"), attachments);
    QJsonArray rows{userRow};
    for (qsizetype i = 0; i < uploads.size(); ++i) {
        // Each card is stamped one millisecond after the one before, so sorting by time keeps the
        // order. For a message at 10:00:00.000 with two files, the cards get .001 and .002.
        QJsonObject card = newChatRow(*model, uid(QStringLiteral("m")), QStringLiteral("assistant"), QString(), now.addMSecs(i + 1));
        card.insert(QStringLiteral("cards"),
                    QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("upload")}, {QStringLiteral("uploadId"), uploads.at(i).id}}});
        rows.append(card);
    }

    QList<ChatMessage> shown;
    QStringList shownIds;
    // The rows for the server are decoded into the messages shown here, so both come from the same
    // data. A row that does not decode or whose id is already in the chat is not added.
    for (const QJsonValue &row : std::as_const(rows)) {
        const std::optional<ChatMessage> message = Json::tryDecode<ChatMessage>(row);
        const bool known = std::any_of(model->chat().cbegin(), model->chat().cend(),
                                       [&](const ChatMessage &m) { return message && m.id == message->id; });
        if (message && !known) {
            shown.append(*message);
            shownIds.append(message->id);
        }
    }
    model->changeChat(shownIds, [&](QList<ChatMessage> &chat) { chat.append(shown); });
    try {
        // Ignore leaves a row the server already has under the same project and id as it is
        // instead of overwriting it.
        co_await model->client().execute(Query(QStringLiteral("chat_messages"))
                                          .upsert(rows, QStringLiteral("project_id,id"), Query::Duplicates::Ignore));
    } catch (const std::exception &) {
        // The messages stay in the chat here.
    }
    if (!model) {
        for (const ChatUpload &upload : std::as_const(uploads))
            beingRead().remove(upload.id);
        co_return;
    }

    QStringList folders;
    for (auto it = model->files().cbegin(); it != model->files().cend(); ++it) {
        if (it->isFolder())
            folders.append(UploadPlaces::folderPath(model->files(), it.key()));
    }
    // A QCoro task starts running when it is created, so filling the vector sets all the reads
    // going; the loop after it merely waits for each to end.
    std::vector<QCoro::Task<>> reads;
    for (qsizetype i = 0; i < uploads.size(); ++i)
        reads.push_back(readIn(model, uploads.at(i), paths.at(i), folders, message));
    for (QCoro::Task<> &read : reads)
        co_await std::move(read);
    if (message.isEmpty() || !model)
        co_return;

    QStringList locations;
    // Each read worked on its own copy of the upload, so the local list has no nodeId; the ids
    // have to come from the stored records.
    const QHash<QString, ChatUpload> current = ChatUpload::stored(*model);
    for (const ChatUpload &upload : std::as_const(uploads)) {
        const std::optional<QString> node = current.value(upload.id).nodeId;
        if (node && model->files().contains(*node))
            locations.append(u'`' + Tree::path(model->files(), *node).join(u'/') + u'`');
    }
    QString text = message;
    // Uploads that were not filed are left out. "Check this" with two filed files becomes "Check
    // this", a blank line and "(Attached, now at `docs/a.pdf`, `b.png`.)".
    if (!locations.isEmpty())
        text += QStringLiteral("\n\n(Attached, now at ") + locations.join(QStringLiteral(", ")) + QStringLiteral(".)");
    // Passing userId tells ask() that the user's message is already written, so the text with the
    // locations is not shown as a second one.
    co_await ProjectEdits::of(*model).chat().ask(text, std::nullopt, std::nullopt, QStringLiteral("chat"), userId);
}

QCoro::Task<std::optional<QString>> unfileIn(QPointer<ProjectModel> model, ChatUpload upload, bool removing)
{
    if (removing) {
        if (const std::optional<FileRow> node = filedNode(*model, upload)) {
            try {
                co_await ProjectEdits::of(*model).tree().deleteNode(node->id);
            } catch (const std::exception &error) {
                // Returns before any field is recorded, so the stored upload keeps its status and
                // its node.
                const QString sentence = QStringLiteral("Couldn't remove it: ") + errorMessage(error);
                co_return sentence;
            }
            // Cleared so that filing it again stores the content anew. When the file is kept,
            // nodeId stays and the next filing moves that node.
            upload.nodeId.reset();
        }
        upload.status = QStringLiteral("removed");
    } else {
        upload.status = QStringLiteral("ask");
    }
    upload.automatic = false;
    co_await putQuietly(model, upload);
    co_return std::nullopt;
}

} // namespace

QString ChatFiling::unreadableSummary()
{
    return QStringLiteral("I couldn't read this file.");
}

ChatFiling::ChatFiling(ProjectModel &model)
    : m_model(model)
{
}

// This and the operations below are plain functions that hand a QPointer to a free coroutine. Were
// they coroutines themselves, their frames would hold this handle, which may be gone before they
// end.
QCoro::Task<std::optional<QString>> ChatFiling::resolve(UploadTarget target)
{
    return resolveIn(QPointer(&m_model), std::move(target));
}

QCoro::Task<> ChatFiling::sendFromChat(QStringList paths, QString message)
{
    return sendIn(QPointer(&m_model), std::move(paths), std::move(message));
}

QCoro::Task<std::optional<QString>> ChatFiling::file(ChatUpload upload, std::optional<UploadTarget> to, bool automatic,
                                                     std::optional<QString> from)
{
    return fileIn(QPointer(&m_model), std::move(upload), std::move(to), automatic, std::move(from));
}

QCoro::Task<std::optional<QString>> ChatFiling::unfile(ChatUpload upload, bool removing)
{
    return unfileIn(QPointer(&m_model), std::move(upload), removing);
}

// Leaves the status alone; fileIn() uses the picked target when it is called without one.
QCoro::Task<> ChatFiling::pick(ChatUpload upload, UploadTarget target)
{
    upload.picked = std::move(target);
    return putQuietly(QPointer(&m_model), std::move(upload));
}

void ChatFiling::settleInterrupted()
{
    // Collected from the user's messages, so a "reading" record that no such message refers to is
    // left untouched.
    QSet<QString> attached;
    for (const ChatMessage &message : m_model.chat()) {
        if (message.role == QLatin1String("user"))
            attached.unite(QSet<QString>(message.attachments.cbegin(), message.attachments.cend()));
    }
    const QHash<QString, ChatUpload> all = ChatUpload::stored(m_model);
    for (const ChatUpload &upload : all) {
        if (upload.status == QLatin1String("reading") && attached.contains(upload.id) && !beingRead().contains(upload.id))
            putQuietly(QPointer(&m_model), unreadable(upload));
    }
}
