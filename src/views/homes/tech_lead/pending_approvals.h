#pragma once

#include "core/homes/tech_lead_rules.h"
#include "views/homes/frame/list_panel.h"

#include <QCoro/QCoroTask>

class HomeEmpty;
class HomeText;
class LazyColumn;

//! "Pending approvals": the architecture and readiness drafts the user may approve,
//! each with "Approve", then the running sprint's stories in review, each with "Open".
//! A row leaves once its approval comes back from the server. The last failed approval
//! shows under the rows until the next click on "Approve".
class TLPendingApprovals : public HomeListPanel
{
    Q_OBJECT
public:
    explicit TLPendingApprovals(const HomeContext &context, QWidget *parent = nullptr);

    const QList<Homes::PendingRow> &rows() const { return m_rows; }
    //! The row widgets built, in order.
    QList<QWidget *> rowWidgets() const;
    //! The failure sentence; empty when there is none.
    QString failure() const;
    //! Approves version \a v of the document \a fileId, the draft its row showed.
    QCoro::Task<> approve(QString fileId, qint64 v);

private:
    void refresh() override;
    QWidget *row(const Homes::PendingRow &row);

    QList<Homes::PendingRow> m_rows;
    HomeEmpty *m_empty;
    LazyColumn *m_column;
    HomeText *m_failure;
};
