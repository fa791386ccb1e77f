#pragma once

#include "core/rows/planning_rows.h"

#include <QWidget>

#include <optional>

class Account;
class QPainter;
class ProjectModel;
class StoryTable;
struct BacklogStyle;
struct Styles;

//! A card of the backlog: an epic with its header (chevron, key and title, "Not saved
//! yet" while the server doesn't hold the epic, status, progress, summary, add button)
//! over the table of its stories that pass the filter, or the dashed card of stories
//! under no epic.
class BacklogCard : public QWidget
{
    Q_OBJECT
public:
    BacklogCard(const BacklogStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                QWidget *parent = nullptr);

    //! An epic's card; \a rows are its stories that pass the filter.
    void setEpic(const EpicRow &epic, const QList<StoryRow> &rows, bool open, bool filtering, bool canEdit, int width);
    //! The card of \a looseCount stories under no epic; \a rows pass the filter.
    void setLoose(qsizetype looseCount, const QList<StoryRow> &rows, bool open, int width);

    bool isLoose() const { return !m_epic; }
    //! The epic shown; none on the card of stories under no epic.
    const std::optional<EpicRow> &epic() const { return m_epic; }
    bool isDimmed() const { return m_dimmed; }
    //! The message under the header of an open card without rows; empty otherwise.
    QString message() const;
    QString summary() const;
    StoryTable *table() const { return m_table; }
    //! Whether the epic was made here and is not on the server yet.
    bool isUnsent() const;

    //! Where the header's controls are, for clicks.
    QRect chevronRect() const;
    QRect titleRect() const;
    QRect addRect() const;
    //! Whether the epic's header takes two lines: the key and title, then the status,
    //! percentage and summary (below 520 wide).
    bool isStacked() const;

Q_SIGNALS:
    void toggleRequested();
    void openRequested(const QString &fileId);
    void addRequested(const QString &epicKey);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place(const QList<StoryRow> &rows, bool open, int width);
    //! Whether the card already shows \a rows so.
    bool shows(const QList<StoryRow> &rows, bool open, int width) const;
    int headerHeight() const;
    //! Where the key starts, and the width from there that the key and title may take.
    int titleLeft() const;
    int titleRoom() const;
    //! The height of the stacked header's first line: the title on up to two lines.
    int stackedTitleHeight() const;
    //! The epic's status pill with its trailing edge (leading edge when \a fromLeft) at \a x.
    int paintPill(QPainter &painter, int x, int centreY, bool fromLeft) const;

    const BacklogStyle &m_style;
    const Styles &m_styles;
    ProjectModel &m_model;
    StoryTable *m_table;
    std::optional<EpicRow> m_epic;
    qsizetype m_looseCount = 0;
    bool m_open = true;
    bool m_dimmed = false;
    bool m_canEdit = false;
    bool m_noMatch = false;
    int m_width = 1000;
    bool m_placed = false;
};
