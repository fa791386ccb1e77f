#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/board_style.h"
#include "views/project/project_refresh.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class Account;
class BoardColumn;
class ProjectModel;
struct BoardCardData;
struct Person;
class QLabel;
class QScrollArea;
class Theme;

//! The kanban board: one column per story status with a card for every story of the
//! running sprint, or of the project when none runs. Dragging a card into another
//! column, Ctrl+Right or Ctrl+Left on a focused card, or a status from its menu asks to
//! move the story; a move that fails goes back and says why. A change of some stories
//! moves or changes only their cards. The page scrolls down, the columns sideways.
class BoardView : public QWidget
{
    Q_OBJECT
public:
    BoardView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent = nullptr);

    QString title() const;
    QString hint() const;
    //! The sentence about the last failed move; empty when there is none.
    QString failure() const;
    //! The columns in status order: ready, in progress, blocked, in review, done.
    const QList<BoardColumn *> &columns() const { return m_columns; }

    //! The drop rule: whether \a texts dropped on the column of \a status are taken;
    //! a taken drop starts the move.
    bool drop(const QStringList &texts, const QString &status);
    //! Moves the story of \a fileId to \a status when this member may: whether it started.
    bool move(const QString &fileId, const QString &status);

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh(const FileChanges &changes);
    //! Builds every column again.
    void rebuild(const std::optional<qint64> &sprint);
    //! Whether one of the files \a ids is or was an epic, whose title cards show.
    bool touchesEpics(const QSet<QString> &ids) const;
    //! Puts the cards of the stories \a ids where they now belong.
    void followStories(const std::optional<qint64> &sprint, const QSet<QString> &ids);
    BoardCardData cardOf(const StoryRow &story, const QHash<QString, Person> &people) const;
    void dress();
    void layOutColumns();
    //! Focuses the card moved from the keyboard once it shows.
    void follow();

    ProjectModel &m_model;
    Account &m_account;
    Theme &m_theme;
    BoardStyle m_style;
    QLabel *m_title;
    QLabel *m_hint;
    QLabel *m_failure;
    QScrollArea *m_scroll;
    QList<BoardColumn *> m_columns;
    QString m_following; //!< the story of the card to focus once it shows
    //! Recomputes once per event-loop turn after the model changed.
    ProjectRefresh *m_refresh;
    std::optional<qint64> m_sprint; //!< the running sprint the columns show
    QSet<QString> m_epicIds;
    QHash<QString, QString> m_epicTitles; //!< by epic key in lower case
    QCollator m_collator;
};
