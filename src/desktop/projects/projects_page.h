#pragma once

#include "core/rows/account_rows.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class DeskProjects;
class LoadFailed;
class ProjectCard;
class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class Skeleton;
class StartComposer;

namespace ProjectsBlocks {
class Empty;
class NewCard;
class Section;
}

//! The page of the projects home: the greeting and what needs the user in the selected
//! workspace, the drafts to approve, the role-filtered cards and the newest activity.
//! It reads the home's state and the overview and writes the filter, the sheet, the
//! measured width and, to open a project, the router. The two columns stand side by
//! side from a width of 860 and one above the other below it; the same two widgets move.
class ProjectsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectsPage(DeskProjects &home, QWidget *parent = nullptr);

    //! "Good morning" below 12, "Good afternoon" to 17, "Good evening" from 18; with a
    //! profile, a comma and the first name follow.
    static QString greeting(int hour, const std::optional<Person> &me);
    //! The sentence for \a projects projects, \a needs drafts waiting and \a unread messages.
    static QString summary(int projects, int needs, int unread);

    //! Replaces the clock the greeting reads (the local time by default).
    void setClock(std::function<QDateTime()> clock);

    QString greetingText() const;
    //! Empty while the placeholder shows.
    QString summaryText() const;
    bool headerStacked() const;
    QList<QAbstractButton *> headerButtons() const;
    bool sideBySide() const;
    int gridColumns() const;
    QWidget *mainColumn() const { return m_mainColumn; }
    QWidget *activityColumn() const { return m_activityColumn; }
    //! Null while absent.
    ProjectsBlocks::Section *needsSection() const { return m_needs; }
    QList<QAbstractButton *> needRows() const { return m_needRows; }
    //! Chip texts are "<title> <count>".
    QList<QAbstractButton *> chips() const { return m_chips; }
    QList<ProjectCard *> cards() const;
    ProjectsBlocks::NewCard *newCard() const { return m_newCard; }
    ProjectsBlocks::Empty *empty() const { return m_empty; }
    //! The start composer, shown while the workspace has no project of the user's.
    StartComposer *composer() const { return m_composer; }
    QList<QAbstractButton *> activityRows() const { return m_lineRows; }
    bool activityPlaceholder() const;
    LoadFailed *loadFailed() const { return m_failed; }
    bool nothingYet() const;
    //! The page's parts in reading order, for Tab: the header, the needs, the filters,
    //! the projects, the activity. Absent parts are null.
    QList<QWidget *> tabRegions() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshHeader();
    void arrangeHeader();
    void refreshNeeds();
    void refreshChips();
    void refreshProjects();
    void refreshActivity();
    void arrangeColumns();
    //! Sets the landing target on \a fileId (none: no file), then opens \a project.
    void land(const Project &project, const std::optional<QString> &fileId);
    //! Opens \a project with no target.
    void open(const Project &project);
    QSet<QString> workspaceIds() const;

    DeskProjects &m_home;
    std::function<QDateTime()> m_clock;
    QWidget *m_frame;
    QWidget *m_header;
    QWidget *m_texts;
    QLabel *m_greeting;
    QLabel *m_summary;
    QWidget *m_summarySkeleton;
    QList<QAbstractButton *> m_buttons;
    bool m_stacked = false;
    QBoxLayout *m_columns;
    QWidget *m_mainColumn;
    QWidget *m_activityColumn;
    QVBoxLayout *m_mainLayout;
    ProjectsBlocks::Section *m_needs = nullptr;
    QList<QAbstractButton *> m_needRows;
    QHBoxLayout *m_chipRow;
    QList<QAbstractButton *> m_chips;
    QVBoxLayout *m_content;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    int m_gridColumns = 0;
    QHash<QString, ProjectCard *> m_cards;
    QList<ProjectCard *> m_shown;
    ProjectsBlocks::NewCard *m_newCard = nullptr;
    ProjectsBlocks::Empty *m_empty = nullptr;
    StartComposer *m_composer = nullptr;
    ProjectsBlocks::Section *m_activity;
    QWidget *m_activityBody = nullptr;
    QList<QAbstractButton *> m_lineRows;
    LoadFailed *m_failed = nullptr;
    QLabel *m_nothing = nullptr;
};
