#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/schedule_page.h"


class EpicTile;
class PushButton;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class ReleaseColumn;
class TextInput;

//! The roadmap: the releases not out yet as columns with their forecasts, the epics
//! in no release and the releases already out, under a summary of the counts and the
//! pace the forecasts use. Planners add releases, pick their days, move epics, mark
//! releases released and remove them; a failed change shows under the header.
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
    void refresh() override;

private:
    void add();
    QWidget *unscheduledCard(const QList<EpicRow> &epics, const QStringList &names, bool planner, int width);
    QWidget *releasedCard(const QList<ReleaseRow> &released, int width);

    EditRunner m_run;
    QScrollArea *m_rowScroll;
    QWidget *m_rowPage;
    QHBoxLayout *m_row;
    QWidget *m_form;
    TextInput *m_formName;
    QDateEdit *m_formDate;
    PushButton *m_formAdd;
    QList<ReleaseColumn *> m_columns;
    QList<EpicTile *> m_unscheduledTiles;
    QLabel *m_unscheduledNote = nullptr;
    QList<QLabel *> m_releasedLines;
};
