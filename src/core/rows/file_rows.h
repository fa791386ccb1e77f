#pragma once

#include "core/rows/json_fields.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

//! The story fields of a story or epic file, kept in the `story` column of `files`.
//!
//! Reads leniently: a missing or mistyped field takes its default, and points and
//! sprint accept numbers or numeric text (see storyNumber()).
struct StoryMeta
{
    QString key;
    QString status = QStringLiteral("ready");
    QString owner;
    qint64 points = 0;
    qint64 sprint = 0; //!< 0 is the backlog
    std::optional<QString> note;
    std::optional<QString> type; //!< "epic" for an epic; anything else is a story
    std::optional<QString> epic;
    std::optional<QString> release;
    QJsonObject extra; //!< the stored keys this type does not know, written back as they came

    //! Never fails for a JSON object; throws Json::DecodeError for anything else.
    static StoryMeta fromJson(const QJsonValue &value);
    //! The five fixed keys always, the optional ones only when they hold a value, and extra.
    QJsonObject toJson() const;

    friend bool operator==(const StoryMeta &, const StoryMeta &) = default;
};

//! A whole number from a JSON number (halves rounded away from zero) or from
//! numeric text (fraction cut toward zero); 0 for anything else. Values beyond
//! the 64-bit range, infinities and NaN saturate or give 0 instead of failing.
qint64 storyNumber(const QJsonValue &value);

//! One node of a project's tree: a row of `files`.
struct FileRow
{
    QString id;
    std::optional<QString> parentId;
    QString name;
    QString type; //!< "folder" or "file"
    std::optional<QString> kind;
    std::optional<QString> docRole;
    std::optional<StoryMeta> story;
    std::optional<QJsonValue> body;
    std::optional<QJsonValue> source;
    QStringList feeds;

    static FileRow fromJson(const Json::Source &source);

    bool isFolder() const { return type == QLatin1String("folder"); }
    //! The text under \a key of an object body; no value for anything else.
    std::optional<QString> bodyString(const QString &key) const;

    friend bool operator==(const FileRow &, const FileRow &) = default;
};

//! One numbered version of a document: a row of `file_versions`.
struct Version
{
    QString fileId;
    qint64 v = 0;
    QString status; //!< "draft" or "approved"
    QString content;
    QString note;
    QString author;
    QString date; //!< yyyy-MM-dd
    std::optional<QJsonValue> builtFrom;

    static Version fromJson(const Json::Source &source);

    bool isDraft() const { return status == QLatin1String("draft"); }

    friend bool operator==(const Version &, const Version &) = default;
};
