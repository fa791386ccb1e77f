#pragma once

#include "core/homes/dev_rules.h"
#include "core/rows/planning_rows.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ProportionalColumns;
class QVBoxLayout;

namespace Homes {
class Text;
struct Context;
} // namespace Homes

namespace Homes::Developer {

//! The story a developer picked, in a card: key line, title, statement and note; the
//! acceptance criteria of its current version with the criteria a newer draft adds;
//! its context links and test cases, side by side when split; chat, "Open file" and
//! the move to its next status. Renders nothing for a story without versions. Rebuilt
//! only when what it shows changed; the failure of the last move stays until the next.
class StoryDetail : public QWidget
{
    Q_OBJECT
public:
    StoryDetail(const Context &context, const StoryRow &row, bool split, QWidget *parent = nullptr);

    //! Shows \a row as the store has it now; another story clears the failure.
    void setRow(const StoryRow &row);
    const StoryRow &row() const { return m_row; }
    //! Context and QA side by side when true, else one under the other.
    void setSplit(bool split);
    bool isSplit() const;

    std::optional<QString> failure() const { return m_failure; }
    //! Moves the story to \a status; a click while a move runs does nothing.
    QCoro::Task<> move(QString status);

    //! What the card shows, derived from the store and the account.
    struct Shape
    {
        bool shown = false; //!< false for a story without versions
        QString key;
        QString status;
        QString keyLine;
        QString title;
        QString statement;
        std::optional<QString> note;
        bool changed = false;
        QStringList criteria;
        QStringList added;
        QList<std::pair<QString, QString>> links; //!< title, file id
        Homes::DevQa qa;
        std::optional<Homes::DevStep> step;
        bool mayMove = false;
        bool tip = false;
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    const Shape &shape() const { return m_shape; }

private:
    Shape shapeNow() const;
    void rebuild();
    QWidget *header();
    QWidget *criteriaList();
    QWidget *context();
    QWidget *qa();
    QWidget *footer();
    QWidget *tip();

    const Context &m_context;
    StoryRow m_row;
    Shape m_shape;
    std::optional<QString> m_failure;
    bool m_moving = false;
    qreal m_from;
    QVBoxLayout *m_outer;
    QWidget *m_body = nullptr;
    ProportionalColumns *m_blocks = nullptr;
    Text *m_failureText = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Homes::Developer
