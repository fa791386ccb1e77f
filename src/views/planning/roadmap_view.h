#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/schedule_page.h"

#include <QCollator>
#include <QJsonObject>

class EpicTile;
class PushButton;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ReleaseColumn;
class TextInput;

//! The roadmap: the releases not out yet as columns with their forecasts, the epics
//! in no release and the releases already out, under a summary of the counts and the
//! pace the forecasts use. Planners add releases, pick their days, move epics, mark
//! releases released and remove them; a failed change shows under the header.
//! A change changes in place only the columns and tiles whose figures it changed.
class RoadmapView : public SchedulePage
{
    Q_OBJECT
public:
    RoadmapView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent = nullptr);

    PushButton *newReleaseButton() const { return action(); }
    QList<ReleaseColumn *> columns() const { return m_columns; }
    //! The tiles of the card of epics in no release.
    QList<EpicTile *> unscheduledTiles() const { return m_unscheduledTiles; }
    QString unscheduledNote() const;
    //! The lines of the card of released releases; empty when it is absent.
    QStringList releasedLines() const;

    bool isFormShown() const;
    TextInput *formName() const { return m_formName; }
    QDateEdit *formDate() const { return m_formDate; }
    PushButton *formAddButton() const { return m_formAdd; }

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void refresh(const FileChanges &changes) override;
    void restyle() override;

private:
    //! Whether any of \a ids is or was a story or an epic.
    bool touchesPlan(const QSet<QString> &ids) const;
    //! Drops the columns and cards, for the next refresh to build them anew.
    void dropAll();
    EpicTile *tile(const EpicRow &epic, const QStringList &names, bool planner);
    void showUnscheduled(const QList<EpicRow> &epics, const QStringList &names, bool planner, int width);
    QWidget *releasedCard(const QList<ReleaseRow> &released, int width);
    //! Hides the new-release form; focus in it goes back to "New release".
    void closeForm();
    void add();

    EditRunner m_run;
    QWidget *m_rowPage;
    QHBoxLayout *m_row;
    QHBoxLayout *m_columnRow;
    QHBoxLayout *m_tail;
    QWidget *m_form;
    TextInput *m_formName;
    QDateEdit *m_formDate;
    PushButton *m_formAdd;
    //! Every story in key order, and what the page shows, read from them, the files,
    //! the versions and the facts below on today.
    QList<StoryRow> m_stories;
    ReleaseRoadmap m_roadmap;
    QJsonObject m_facts;
    QString m_today;
    //! The ids of the stories and epics of m_roadmap.
    QSet<QString> m_planned;
    //! Whether the columns and tiles were built for a planner.
    bool m_planner = false;
    QCollator m_collator;

    QList<ReleaseColumn *> m_columns;
    QWidget *m_unscheduled = nullptr;
    QVBoxLayout *m_unscheduledColumn = nullptr;
    QList<EpicTile *> m_unscheduledTiles;
    QLabel *m_unscheduledNote = nullptr;
    QWidget *m_released = nullptr;
    QList<ReleaseRow> m_releasedRows;
    QList<QLabel *> m_releasedLines;
};
