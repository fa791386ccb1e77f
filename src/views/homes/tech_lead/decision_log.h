#pragma once

#include "core/homes/tech_lead_rules.h"
#include "views/homes/frame/list_panel.h"

namespace Homes::TechLead {

//! "Decision log": the entries of the newest version (a draft too) of the decisions
//! document, each as a short label and the decision, the text in ink when it names an
//! ADR. Its link opens the document. Nothing shows without a decisions document with a
//! version.
class DecisionLog : public ListPanel
{
    Q_OBJECT
public:
    explicit DecisionLog(const Context &context, QWidget *parent = nullptr);

    const QList<Homes::DecisionEntry> &entries() const { return m_entries; }
    //! The row widgets, in order.
    QList<QWidget *> rowWidgets() const;

private:
    void refresh() override;
    //! Shows m_entries.
    void showEntries();
    QWidget *row(const Homes::DecisionEntry &entry, bool first);

    QString m_documentId;
    QList<Homes::DecisionEntry> m_entries;
};

} // namespace Homes::TechLead
