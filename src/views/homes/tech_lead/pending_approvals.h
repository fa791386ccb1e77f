#pragma once

#include "core/homes/tech_lead_rules.h"
#include "views/homes/frame/list_panel.h"

#include <QCoro/QCoroTask>

class LazyColumn;

namespace Homes {
class EmptyNote;
class Text;
} // namespace Homes

namespace Homes::TechLead {

//! "Pending approvals": the architecture and readiness drafts the user may approve,
//! each with "Approve", then the running sprint's stories in review, each with "Open".
//! A row leaves once its approval comes back from the server. The last failed approval
//! shows under the rows until the next click on "Approve".
class PendingApprovals : public ListPanel
{
    Q_OBJECT
public:
    explicit PendingApprovals(const Context &context, QWidget *parent = nullptr);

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
    EmptyNote *m_empty;
    LazyColumn *m_column;
    Text *m_failure;
};

} // namespace Homes::TechLead
