#pragma once

#include <QWidget>

class TLArchitecture;
class TLCoding;
class TLDecisionLog;
class TLPendingApprovals;
class TLTechRisk;
struct HomeContext;

//! The tech lead's lens: the architecture document beside the drafts and reviews
//! waiting (three fifths and two fifths from 832 wide), the stories with technical
//! risk beside the decision log (halves), stacked when narrower, and the coding
//! sessions across the width below. The architecture panel splits its lists from 632
//! wide. Coming on screen starts the project's connectors and coding updates.
class TechLeadSections : public QWidget
{
    Q_OBJECT
public:
    explicit TechLeadSections(const HomeContext &context, QWidget *parent = nullptr);

    TLArchitecture *architecture() const { return m_architecture; }
    TLPendingApprovals *approvals() const { return m_approvals; }
    TLTechRisk *risks() const { return m_risks; }
    TLDecisionLog *decisions() const { return m_decisions; }
    TLCoding *coding() const { return m_coding; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const HomeContext &m_context;
    TLArchitecture *m_architecture;
    TLPendingApprovals *m_approvals;
    TLTechRisk *m_risks;
    TLDecisionLog *m_decisions;
    TLCoding *m_coding;
};
