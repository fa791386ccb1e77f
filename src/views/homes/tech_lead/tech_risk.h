#pragma once

#include "core/rows/project_records.h"
#include "views/homes/frame/list_panel.h"

class LazyColumn;

namespace Homes {
class EmptyNote;
} // namespace Homes

namespace Homes::TechLead {

//! "Stories with technical risk": the risks of the register tied to a file of the
//! project, most severe first, each with its story's key and status, its severity and
//! its mitigation. A click on a row opens the story.
class TechRisk : public ListPanel
{
    Q_OBJECT
public:
    explicit TechRisk(const Context &context, QWidget *parent = nullptr);

    const QList<Risk> &risks() const { return m_risks; }
    //! The row widgets built, in order.
    QList<QWidget *> rowWidgets() const;

private:
    void refresh() override;
    QWidget *row(const Risk &risk);

    QList<Risk> m_risks;
    EmptyNote *m_empty;
    LazyColumn *m_column;
};

} // namespace Homes::TechLead
