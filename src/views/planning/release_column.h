#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/planning_task_p.h"

#include <QStringList>
#include <QWidget>

class Account;
class DateButton;
class EpicTile;
class ForecastPill;
class ProjectModel;
class PushButton;
class QLabel;
struct ScheduleStyle;
struct Styles;

//! One release of the roadmap that is not out yet: its name and forecast, target day
//! and slack, progress, figures and epics, and for planners the target day to pick,
//! "Mark released" and "Remove". A remove of a release that holds epics or stories
//! asks first, saying how many.
class ReleaseColumn : public QWidget
{
    Q_OBJECT
public:
    ReleaseColumn(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                  EditRunner run, const ReleaseRow &row, const QStringList &names, bool planner, int width,
                  QWidget *parent = nullptr);

    const ReleaseRow &row() const { return m_row; }
    ForecastPill *pill() const { return m_pill; }
    //! The target day's control for planners; null for others.
    DateButton *dateButton() const { return m_date; }
    //! The date line as read: the button's label or the plain text, then the slack.
    QString dateLine() const;
    QString slack() const;
    QString figuresLine() const;
    bool isEmptyShown() const;
    QList<EpicTile *> tiles() const { return m_tiles; }
    PushButton *markReleasedButton() const { return m_mark; }
    PushButton *removeButton() const { return m_remove; }
    //! The question before a remove; empty while not asking.
    QString removeQuestion() const;
    PushButton *confirmRemoveButton() const { return m_confirmRemove; }

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void remove();

    const ScheduleStyle &m_style;
    ProjectModel &m_model;
    EditRunner m_run;
    ReleaseRow m_row;
    ForecastPill *m_pill;
    DateButton *m_date = nullptr;
    QLabel *m_dateText = nullptr;
    QLabel *m_slack = nullptr;
    QLabel *m_figures;
    QLabel *m_empty = nullptr;
    QList<EpicTile *> m_tiles;
    PushButton *m_mark = nullptr;
    PushButton *m_remove = nullptr;
    QWidget *m_question = nullptr;
    QLabel *m_questionText = nullptr;
    PushButton *m_confirmRemove = nullptr;
};
