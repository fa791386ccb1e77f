#pragma once

#include "core/homes/ba_rules.h"
#include "views/controls/painted_button.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class ProjectRefresh;
class QHBoxLayout;
class QVBoxLayout;
class PushButton;
class Theme;

namespace Homes {
class EmptyNote;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Analyst {

//! One story short of criteria: key, title and a summary (how many criteria, where it
//! is planned, its owner), and on the right its waiting draft, a drafting button for
//! the sample stories, or its status. On one line while the story keeps 160 beside the
//! right-hand side, else the right-hand side goes under it.
class CriteriaRow : public QWidget
{
    Q_OBJECT
public:
    CriteriaRow(const Context &context, QWidget *panel, QWidget *parent = nullptr);

    //! Shows \a entry; the row's busy state and last failure stay.
    void setEntry(const Homes::ThinStory &entry);
    const Homes::ThinStory &entry() const { return m_entry; }

    //! Null unless the row offers drafting.
    PushButton *sparkButton() const { return m_spark; }
    QString summary() const;
    //! The words of the waiting draft; empty without one.
    QString draftText() const;
    //! The last drafting failure; empty when there is none.
    QString failure() const;
    //! 0 on one line, 1 on two.
    int arrangement() const;

    //! Waits 0.9 s, writes \a criteria into the story's draft, then opens the story; a
    //! failure shows on the row instead. The write is made when the row has gone meanwhile.
    QCoro::Task<> draftCriteria(QStringList criteria);

private:
    void buildRight();

    const Context &m_context;
    QPointer<QWidget> m_panel;
    Homes::ThinStory m_entry;
    Text *m_key;
    PaintedButton *m_title;
    Text *m_summary;
    QWidget *m_right;
    QHBoxLayout *m_rightLine;
    PushButton *m_spark = nullptr;
    Text *m_draftText = nullptr;
    Text *m_failure;
    QLayout *m_fit;
    bool m_busy = false;
};

//! The open stories with fewer than two acceptance criteria, those with none first.
//! Rows are kept by story and follow the store once per event-loop turn.
class MissingCriteria : public QWidget
{
    Q_OBJECT
public:
    explicit MissingCriteria(const Context &context, QWidget *parent = nullptr);

    QList<CriteriaRow *> rows() const;
    bool isEmptyShown() const;

private:
    void refresh();

    const Context &m_context;
    QVBoxLayout *m_list;
    EmptyNote *m_empty;
    QList<CriteriaRow *> m_rows;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Analyst
