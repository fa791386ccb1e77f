#pragma once

#include "core/rows/project_records.h"
#include "views/homes/frame/list_panel.h"

namespace Homes {
class EmptyNote;
class Text;
} // namespace Homes

namespace Homes::Stakeholder {

//! One high risk: its title, the mitigation when there is one, and the owner's face and
//! name with the review day when it has an owner.
class RiskRow : public QWidget
{
    Q_OBJECT
public:
    RiskRow(const Context &context, const Risk &risk, QWidget *parent = nullptr);

    const Risk &risk() const { return m_risk; }
    //! Null without a mitigation.
    Text *mitigation() const { return m_mitigation; }
    //! Null without an owner.
    Text *owner() const { return m_owner; }

private:
    Risk m_risk;
    Text *m_mitigation = nullptr;
    Text *m_owner = nullptr;
};

//! "High risks": the project's risks of severity "high", by title; follows the risks.
class HighRisks : public ListPanel
{
    Q_OBJECT
public:
    explicit HighRisks(const Context &context, QWidget *parent = nullptr);

    QList<RiskRow *> rows() const;
    //! Whether "No high risks right now." stands in for the list.
    bool isEmptyShown() const;

private:
    void refresh() override;

    EmptyNote *m_empty;
};

} // namespace Homes::Stakeholder
