#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/file_rows.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! The metadata of stories and epics and the status line of their documents. Reached
//! through ProjectEdits::stories().
class StoryEdits : public QObject
{
    Q_OBJECT

public:
    explicit StoryEdits(ProjectModel &store);

    //! The story fields setStory() changes; a field without a value stays.
    struct StoryChange
    {
        std::optional<QString> owner{};
        std::optional<qint64> points{};
        std::optional<qint64> sprint{};
        std::optional<QString> epic{};    //!< empty removes it
        std::optional<QString> release{}; //!< empty removes it
    };
    //! Moves a story to \a status; \a note says why (kept for "blocked" when not given).
    QCoro::Task<> setStatus(QString fileId, QString status, std::optional<QString> note, QHash<QString, Person> people);
    QCoro::Task<> setStory(QString fileId, StoryChange change, QHash<QString, Person> people);

    //! Stores \a meta in the story's row and column, leaving its document alone.
    QCoro::Task<> writeStoryRow(QString fileId, StoryMeta meta);
    //! writeStoryRow(), then the status line of the latest version when it is a draft.
    QCoro::Task<> writeStory(QString fileId, StoryMeta meta, QHash<QString, Person> people);

private:
    ProjectModel &m_store;
};
