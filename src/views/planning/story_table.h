#pragma once

#include "core/rows/planning_rows.h"

#include <QWidget>

class Account;
class ProjectModel;
class StatusMenu;
struct BacklogStyle;
struct Styles;

//! Stories as the rows of a table, each under a rule: key and title (a click opens
//! the story), readiness, note, owner, sprint, points and status. One line per row
//! from a width of 520, two below; readiness and owner from 760, the note from 960.
//! Rows are painted, only those in view; a click on a status opens the status menu
//! for members who may move that story. A story made here and not on the server yet
//! says so beside its title.
class StoryTable : public QWidget
{
    Q_OBJECT
public:
    StoryTable(const BacklogStyle &style, const Styles &styles, ProjectModel &model, Account &account,
               QWidget *parent = nullptr);

    //! The stories in display order and the width they are laid out for.
    void setRows(const QList<StoryRow> &rows, int width);
    const QList<StoryRow> &rows() const { return m_rows; }
    bool isCompact() const { return m_width < 520; }

    //! The texts a row shows, left to right, as painted.
    QStringList texts(int row) const;
    //! Where the row's title and status are, for clicks.
    QRect titleRect(int row) const;
    QRect statusRect(int row) const;
    //! The menu a status click opens, made on first use.
    StatusMenu *statusMenu();

    QSize sizeHint() const override;

    //! What a new story or epic the server doesn't hold yet says beside its title.
    static QString unsentText();
    //! Paints \a text in an outlined capsule of \a color, in \a font, ending at \a right
    //! and centred on \a centreY; returns its width.
    static int paintChip(QPainter &painter, const QFont &font, const QString &text, const QColor &color, int right,
                         int centreY);

Q_SIGNALS:
    void openRequested(const QString &fileId);
    //! A status move failed: the sentence to show.
    void failed(const QString &sentence);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Cells
    {
        QString owner;
        QString sprint;
        QString points;
        bool shaping = false;
        QString note;
        //! Made here and not on the server yet.
        bool unsent = false;
    };
    Cells cells(const StoryRow &story) const;
    //! The compact row's second line: owner, sprint and points.
    static QString summary(const Cells &cells);
    int rowHeight() const;
    QRect rowRect(int row) const;
    int pillWidth(const QString &status) const;
    void paintPill(QPainter &painter, const QRect &rect, const QString &status) const;
    void chooseStatus(int row, const QPoint &at);

    const BacklogStyle &m_style;
    const Styles &m_styles;
    ProjectModel &m_model;
    Account &m_account;
    StatusMenu *m_status = nullptr;
    QList<StoryRow> m_rows;
    int m_width = 1000;
};
