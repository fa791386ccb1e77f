#pragma once

#include "core/rows/project_records.h"
#include "views/homes/frame/list_panel.h"

class HomeEmpty;
class HomeText;

//! One high risk: its title, the mitigation when there is one, and the owner's face and
//! name with the review day when it has an owner.
class ClientRiskRow : public QWidget
{
    Q_OBJECT
public:
    ClientRiskRow(const HomeContext &context, const Risk &risk, QWidget *parent = nullptr);

    const Risk &risk() const { return m_risk; }
    //! Null without a mitigation.
    HomeText *mitigation() const { return m_mitigation; }
    //! Null without an owner.
    HomeText *owner() const { return m_owner; }

private:
    Risk m_risk;
    HomeText *m_mitigation = nullptr;
    HomeText *m_owner = nullptr;
};

//! "High risks": the project's risks of severity "high", by title; follows the risks.
class ClientHighRisks : public HomeListPanel
{
    Q_OBJECT
public:
    explicit ClientHighRisks(const HomeContext &context, QWidget *parent = nullptr);

    QList<ClientRiskRow *> rows() const;
    //! Whether "No high risks right now." stands in for the list.
    bool isEmptyShown() const;

private:
    void refresh() override;

    HomeEmpty *m_empty;
};
