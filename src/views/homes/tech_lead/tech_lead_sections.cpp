/*
 * Arranges the tech lead's panels in two rows of columns with the coding sessions below, and
 * starts the live data some of them depend on. The constructor creates the panels and lays them
 * out; after that, show events start the updates and resize events choose the architecture panel's
 * form.
 */
#include "views/homes/tech_lead/tech_lead_sections.h"

#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/tech_lead/architecture.h"
#include "views/homes/tech_lead/coding.h"
#include "views/homes/tech_lead/decision_log.h"
#include "views/homes/tech_lead/pending_approvals.h"
#include "views/homes/tech_lead/tech_risk.h"
#include "views/layouts/proportional_columns.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace Homes::TechLead {

// The context is kept by reference, so it must outlive this widget.
Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_architecture(new Architecture(context, this))
    , m_approvals(new PendingApprovals(context, this))
    , m_risks(new TechRisk(context, this))
    , m_decisions(new DecisionLog(context, this))
    , m_coding(new CodingSessions(context, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);
    auto *first = new QWidget;
    auto *firstRow = new ProportionalColumns({3, 2}, 20, 832, true, first);
    firstRow->addWidget(m_architecture);
    firstRow->addWidget(m_approvals);
    stack->addWidget(first);
    auto *second = new QWidget;
    auto *secondRow = new ProportionalColumns({1, 1}, 20, 832, true, second);
    secondRow->addWidget(m_risks);
    secondRow->addWidget(m_decisions);
    stack->addWidget(second);
    stack->addWidget(m_coding);
}

// The start has to happen here and not in the coding panel: that panel stays hidden until its
// sessions have loaded, so waiting for its own show event would mean it never loads.
void Sections::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Both do nothing while their channel is open, so showing the home again is harmless.
    ProjectModel &model = m_context.model;
    model.connectors().start();
    model.coding().start(model.project().workspaceId);
}

void Sections::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Depends on the full width of this widget, not the panel's column: 631 keeps the lists
    // together, 632 splits them.
    m_architecture->setSplit(event->size().width() >= 632);
}

} // namespace Homes::TechLead
