#pragma once

#include "core/coding/code_rows.h"
#include "core/rows/account_rows.h"
#include "core/rows/file_rows.h"
#include "core/rows/project_records.h"
#include "core/text/days.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectModel;

//! What the tech lead's home reads of a project: the architecture document's base and
//! waiting draft, the drafts and code reviews waiting on the user, the risks tied to
//! stories, the decision log's entries and the coding sessions worth a look. Each is
//! computed afresh from the store.
namespace Homes {

//! The bullets ("- " lines, without the mark) among the lines \a after adds to \a before.
QStringList addedBullets(const QString &before, const QString &after);
//! The "- ADR-<digits>…" lines of a markdown text, without their "- ".
QStringList adrs(const QString &markdown);

//! An ADR line split at its first colon: the identifier, and the rest trimmed.
struct AdrLine
{
    QString id;
    QString title;
    friend bool operator==(const AdrLine &, const AdrLine &) = default;
};
AdrLine adrLine(const QString &line);

//! "Today" for \a today, else the day's label ("Mar 5"), else \a date as stored.
QString tlDay(const QString &date, const QString &today = Days::today());

//! The architecture document as its panel shows it.
struct ArchitectureState
{
    FileRow document;
    Version base;                 //!< the newest version that isn't a draft, else the first
    std::optional<Version> draft; //!< the last version, from the second on, while a draft
    QStringList added;            //!< the bullets the draft adds to the base
    QString text;                 //!< the draft's content, else the base's
    friend bool operator==(const ArchitectureState &, const ArchitectureState &) = default;
};
//! None without an architecture document or without versions.
std::optional<ArchitectureState> architecture(const ProjectModel &model);

//! One line of what waits on the tech lead: a draft to approve or a story in review.
struct PendingRow
{
    QString id; //!< the document's or the story's file id
    QString title;
    QString sub;
    bool approve = false; //!< a draft, offered "Approve"; else a code review, offered "Open"
    qint64 v = 0;         //!< the draft's version number
    friend bool operator==(const PendingRow &, const PendingRow &) = default;
};
//! The architecture and readiness drafts (two versions at least) the user may approve,
//! by name in code-point order, then the running sprint's stories in review.
QList<PendingRow> pendingRows(const ProjectModel &model, const QHash<QString, Person> &people,
                              const QString &today = Days::today());

//! One entry of the decision log: "**label** · text".
struct DecisionEntry
{
    QString label;
    QString text;
    bool emphasised = false; //!< the text part names an ADR
    friend bool operator==(const DecisionEntry &, const DecisionEntry &) = default;
};
//! The lines that begin in bold (after an optional "- "), as entries, in text order.
QList<DecisionEntry> decisionEntries(const QString &markdown);

//! The risks, in the store's order, whose story id names a file of the project.
QList<Risk> storyRisks(const ProjectModel &model);

//! The coding sessions worth the tech lead's attention.
struct CodingFigures
{
    qint64 running = 0; //!< live sessions
    qint64 drafts = 0;  //!< sessions with a draft PR open
    //! The first six of: live sessions asking, the other live ones, the open drafts.
    QList<CodeSession> listed;
};
CodingFigures codingFigures(const QList<CodeSession> &sessions);
//! An admin, project manager or tech lead of the project may switch coding on.
bool maySwitchOnCoding(const ProjectModel &model);

} // namespace Homes
