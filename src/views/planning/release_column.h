#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/planning_task_p.h"

#include <QStringList>
#include <QWidget>

class Account;
class DateButton;
class ElidingLabel;
class ProgressBar;
class EpicTile;
class ForecastPill;
class ProjectModel;
class PushButton;
class QLabel;
class QVBoxLayout;
struct ScheduleStyle;
struct Styles;

//! One release of the roadmap that is not out yet: its name and forecast, target day
//! and slack, progress, figures and epics, and for planners the target day to pick,
//! "Mark released" and "Remove". A remove of a release that holds epics or stories
//! asks first, saying how many. A change of the release changes what shows in place.
class ReleaseColumn : public QWidget
{
    Q_OBJECT
public:
    ReleaseColumn(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                  EditRunner run, const ReleaseRow &row, const QStringList &names, bool planner, int width,
                  QWidget *parent = nullptr);

    const ReleaseRow &row() const { return m_row; }
    QString id() const { return m_row.id(); }
    //! Shows \a row instead, in place.
    void set(const ReleaseRow &row);
    //! Offers the releases \a names to move its epics to.
    void setNames(const QStringList &names);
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
    //! Shows m_row in every part.
    void fill();
    void remove();

    const ScheduleStyle &m_style;
    const Styles &m_styles;
    ProjectModel &m_model;
    Account &m_account;
    EditRunner m_run;
    bool m_planner;
    ReleaseRow m_row;
    QStringList m_names;
    ElidingLabel *m_name;
    ForecastPill *m_pill;
    DateButton *m_date = nullptr;
    QLabel *m_dateText = nullptr;
    QLabel *m_slack;
    ProgressBar *m_bar;
    QLabel *m_pct;
    QLabel *m_figures;
    QVBoxLayout *m_tileColumn;
    QLabel *m_empty;
    QList<EpicTile *> m_tiles;
    PushButton *m_mark = nullptr;
    PushButton *m_remove = nullptr;
    QWidget *m_question = nullptr;
    QLabel *m_questionText = nullptr;
    PushButton *m_confirmRemove = nullptr;
};
