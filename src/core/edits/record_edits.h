#pragma once

#include "core/edits/write_turns.h"
#include "core/rows/project_records.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! The activity log and the project's records: comments, the checklist, risks and test
//! cases. Reached through ProjectEdits::records().
class RecordEdits : public QObject
{
    Q_OBJECT

public:
    explicit RecordEdits(ProjectModel &store);

    //! Shows the activity line at once and writes it in the background, dropping errors.
    void log(const QString &text, const std::optional<QString> &fileId = std::nullopt);
    //! Stores \a value as record \a id of \a collection and upserts its row. The row time
    //! is \a at, else now for "comment" and the start of 1970 for any other collection.
    QCoro::Task<> putRecord(QString collection, QString id, QJsonValue value, std::optional<QDateTime> at = std::nullopt);

    //! Adds a comment of the trimmed \a text; an empty text does nothing. A refused
    //! comment is taken out of the store again before the failure is thrown.
    QCoro::Task<> addComment(QString text, std::optional<QString> fileId);
    //! Flips the item's done in the store, then writes it after the earlier writes of the
    //! same item. A refused write puts the stored item back, unless it changed meanwhile,
    //! before the failure is thrown.
    QCoro::Task<> toggleChecklist(ChecklistItem item);
    //! Sets the owner and, when the risk has none, a review a week from today. A refused
    //! write puts the stored risk back before the failure is thrown.
    QCoro::Task<> assignRisk(Risk risk, QString owner);
    //! Creates one untested case per acceptance criterion of the version the story is
    //! verified against (Homes::baseVersion), unless the story has cases already. The case
    //! of criterion n is "tc-<n>" and is only inserted where none is stored, so people
    //! opening the story at once write one set between them. Logs nothing.
    QCoro::Task<> ensureTestCases(QString storyId);
    //! Logs nothing.
    QCoro::Task<> setTestCase(TestCase testCase, QString status);

private:
    //! On a stored row of the same id: overwrite it, or keep it and leave the store's copy.
    enum class Existing { Merge, Keep };
    QCoro::Task<> writeRecord(QString collection, QString id, QJsonValue value, std::optional<QDateTime> at,
                              Existing existing);

    ProjectModel &m_store;
    WriteTurns m_turns;
};
