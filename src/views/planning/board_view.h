#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/board_style.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>

class Account;
class BoardColumn;
class ProjectModel;
struct BoardCardData;
struct Person;
struct RowChanges;
class QLabel;
class QScrollArea;
class Theme;

//! The kanban board: one column per story status with a card for every story of the
//! running sprint, or of the project when none runs. Dragging a card into another
//! column asks to move the story; a move that fails goes back and says why. A change
//! of some stories moves or changes only their cards.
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

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    //! Notes the files a change of the store touched, for the next refresh.
    void note(const RowChanges &changes);
    void refresh();
    //! Builds every column again.
    void rebuild(const std::optional<qint64> &sprint);
    //! Whether a noted file is or was an epic, whose title cards show.
    bool touchesEpics() const;
    //! Puts the cards of the noted stories where they now belong.
    void followStories(const std::optional<qint64> &sprint);
    BoardCardData cardOf(const StoryRow &story, const QHash<QString, Person> &people) const;
    void dress();
    void layOutColumns();

    ProjectModel &m_model;
    Account &m_account;
    Theme &m_theme;
    BoardStyle m_style;
    QLabel *m_title;
    QLabel *m_hint;
    QLabel *m_failure;
    QScrollArea *m_scroll;
    QList<BoardColumn *> m_columns;
    //! Recomputes once per event-loop turn after the model changed.
    QTimer m_refresh;
    QSet<QString> m_noted; //!< file ids changed since the last refresh
    bool m_whole = true;   //!< every column is to be built again
    std::optional<qint64> m_sprint; //!< the running sprint the columns show
    QSet<QString> m_epicIds;
    QHash<QString, QString> m_epicTitles; //!< by epic key in lower case
    QCollator m_collator;
};
