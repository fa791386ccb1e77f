#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class ProjectModel;

//! Where an upload from the chat should go: an existing folder (no id: the top level)
//! or a folder of a name at the top level, made when it is filed.
class UploadTarget
{
public:
    static UploadTarget folder(std::optional<QString> id) { return UploadTarget(false, std::move(id).value_or(QString())); }
    static UploadTarget root() { return UploadTarget(false, QString()); }
    static UploadTarget newFolder(QString name) { return UploadTarget(true, std::move(name)); }

    bool isNewFolder() const { return m_isNew; }
    //! The folder's id; none for the top level and for a new folder.
    std::optional<QString> folderId() const;
    //! The new folder's name; empty for an existing folder.
    QString newFolderName() const { return m_isNew ? m_value : QString(); }

    //! "newFolder" with a name that is not null gives a new folder; else "folderId", where
    //! absent or null is the top level. Throws Json::DecodeError for a value that is no
    //! object or a key holding something other than text or null.
    static UploadTarget fromJson(const QJsonValue &value);
    //! Exactly one key: {"newFolder": name} or {"folderId": id}, null for the top level.
    QJsonObject toJson() const;

    friend bool operator==(const UploadTarget &, const UploadTarget &) = default;
    friend size_t qHash(const UploadTarget &target, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, target.m_isNew, target.m_value);
    }

private:
    UploadTarget(bool isNew, QString value)
        : m_isNew(isNew)
        , m_value(std::move(value))
    {
    }

    bool m_isNew = false;
    QString m_value; //!< the folder id (empty: the top level) or the new folder's name
};

//! A file attached in the chat, kept as a record of the collection "upload" from the
//! moment it is attached until it is filed into the tree or removed again.
struct ChatUpload
{
    QString id;
    QString name;
    qint64 size = 0;
    QString mime;
    QString status; //!< "reading", "ask", "filed" or "removed"
    std::optional<QString> summary;
    std::optional<UploadTarget> suggestion;
    QList<UploadTarget> options;
    std::optional<UploadTarget> picked;
    std::optional<bool> automatic; //!< stored as "auto"
    std::optional<QString> nodeId;
    std::optional<QString> blobKey;
    std::optional<QString> text;
    std::optional<bool> direct;

    //! Needs "id", "name", "size", "mime", "status" and "options"; any value of the wrong
    //! type fails. Throws Json::DecodeError.
    static ChatUpload fromJson(const QJsonValue &value);
    //! The record collection the uploads are kept in: "upload".
    static QString collection();
    //! Every record of collection() in \a model that reads as an upload, by id.
    static QHash<QString, ChatUpload> stored(const ProjectModel &model);
    //! Every field under its own name; the optional ones only when they have a value.
    QJsonObject toJson() const;

    //! The size as shown: whole kilobytes (at least 1) below one megabyte, else megabytes
    //! with one decimal.
    QString sizeLabel() const;

    friend bool operator==(const ChatUpload &, const ChatUpload &) = default;
};
