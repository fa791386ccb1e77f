#pragma once

#include <QWidget>

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::TechLead {

class Architecture;
class CodingSessions;
class DecisionLog;
class PendingApprovals;
class TechRisk;

//! The tech lead's lens: the architecture document beside the drafts and reviews
//! waiting (three fifths and two fifths from 832 wide), the stories with technical
//! risk beside the decision log (halves), stacked when narrower, and the coding
//! sessions across the width below. The architecture panel splits its lists from 632
//! wide. Coming on screen starts the project's connectors and coding updates.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    Architecture *architecture() const { return m_architecture; }
    PendingApprovals *approvals() const { return m_approvals; }
    TechRisk *risks() const { return m_risks; }
    DecisionLog *decisions() const { return m_decisions; }
    CodingSessions *coding() const { return m_coding; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Context &m_context;
    Architecture *m_architecture;
    PendingApprovals *m_approvals;
    TechRisk *m_risks;
    DecisionLog *m_decisions;
    CodingSessions *m_coding;
};

} // namespace Homes::TechLead
