#pragma once

#include "core/rows/project_records.h"
#include "views/homes/frame/list_panel.h"

class HomeEmpty;
class LazyColumn;

//! "Stories with technical risk": the risks of the register tied to a file of the
//! project, most severe first, each with its story's key and status, its severity and
//! its mitigation. A click on a row opens the story.
class TLTechRisk : public HomeListPanel
{
    Q_OBJECT
public:
    explicit TLTechRisk(const HomeContext &context, QWidget *parent = nullptr);

    const QList<Risk> &risks() const { return m_risks; }
    //! The row widgets built, in order.
    QList<QWidget *> rowWidgets() const;

private:
    void refresh() override;
    QWidget *row(const Risk &risk);

    QList<Risk> m_risks;
    HomeEmpty *m_empty;
    LazyColumn *m_column;
};
