#pragma once

#include "core/overview/overview.h"
#include "core/rows/json_fields.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

//! The rows the overview's load reads, and the one pure step that turns them into
//! cards, needs and activity. Every row type fails its whole result on a missing
//! required field, and reads a reply's rows straight from its bytes.
namespace OverviewRows {

//! A `projects` row: the id and the two facts the cards read.
struct FactsRow
{
    struct Sprint
    {
        qint64 number = 0;
        QString name;
    };
    struct Milestone
    {
        QString title;
        QString label;
    };

    QString id;
    std::optional<Sprint> sprint;
    std::optional<Milestone> nextMilestone;

    static FactsRow fromJson(const Json::Source &source);
};

//! A markdown file: for the cards one of the five phase documents, for the needs any.
struct DocRow
{
    QString project_id;
    QString id;
    QString name;
    std::optional<QString> doc_role;
    std::optional<QString> parent_id; //!< read for the needs only

    static DocRow fromJson(const Json::Source &source);
};

//! A story's metadata as text: numbers stored there arrive as their decimal text.
struct StoryRow
{
    QString project_id;
    std::optional<QString> status;
    std::optional<QString> sprint;
    std::optional<QString> points;

    static StoryRow fromJson(const Json::Source &source);
};

//! A draft version, highest version number first across the result.
struct DraftRow
{
    QString project_id;
    QString file_id;
    qint64 v = 0;
    QString note;
    QString author;
    QString content;

    static DraftRow fromJson(const Json::Source &source);
};

//! The number of a version of any file.
struct VersionNumber
{
    QString project_id;
    QString file_id;
    qint64 v = 0;

    static VersionNumber fromJson(const Json::Source &source);
};

struct ReadRow
{
    QString project_id;
    qint64 unread = 0;

    static ReadRow fromJson(const Json::Source &source);
};

struct RecordRow
{
    QString project_id;
    Activity data;

    static RecordRow fromJson(const Json::Source &source);
};

//! A version of one of the documents.
struct VersionBits
{
    QString project_id;
    QString file_id;
    QString status;
    QString content;
    qint64 v = 0;

    static VersionBits fromJson(const Json::Source &source);
};

//! Everything one load read, each list in the order the backend returned it.
struct Loaded
{
    QList<FactsRow> facts;
    QList<DocRow> docs;
    QList<StoryRow> stories;
    QList<DraftRow> drafts;
    QList<ReadRow> reads;
    QList<RecordRow> records;
    QList<VersionBits> versions;
    QList<DocRow> markdown;        //!< every markdown file, for the needs
    QList<DocRow> folders;         //!< every folder, for the needs that read alike
    QList<VersionNumber> numbers;  //!< every version, for the needs
};

//! What one load publishes.
struct Derived
{
    QHash<QString, Overview::Card> cards;
    QList<Overview::Need> needs;
    QList<Overview::ActivityEntry> activity;
};

//! The sprint number a story's text names: an optional sign and ASCII digits that fit
//! 64 bits; "4.0", "" and anything else name none.
std::optional<qint64> sprintNumber(const QString &text);
//! Story points as a decimal number; missing, unparsable, infinite or not-a-number count 0.
double points(const std::optional<QString> &text);
//! \a done of \a total in whole percent, halves away from zero, within 0 to 100.
int percent(double done, double total);

//! The cards, needs and activity of \a rows for the \a members projects (in the account's
//! order) and the user \a meId. A need is a markdown file whose latest version is a draft
//! with text that one of the user's roles in its project may approve: the rule of the
//! drafts a project's status bar counts as waiting. Needs of one project that would read
//! alike name their file's folder.
Derived derive(const Loaded &rows, const QList<Project> &members, const QString &meId);

} // namespace OverviewRows
