#pragma once

#include "core/homes/tech_lead_rules.h"
#include "views/homes/frame/list_panel.h"

class LinkButton;

namespace Homes {
class EmptyNote;
} // namespace Homes

namespace Homes::TechLead {

//! "Vantoly coding": whether coding is switched on for the project and, when it is, the
//! sessions asking for an answer, the others running and the draft PRs to review, six
//! at most. A row opens its story; the link opens the coding page. Nothing shows until
//! the coding sessions have loaded once.
class CodingSessions : public ListPanel
{
    Q_OBJECT
public:
    explicit CodingSessions(const Context &context, QWidget *parent = nullptr);

    LinkButton *link() const { return m_link; }
    QString emptyText() const;
    //! The row widgets, in order.
    QList<QWidget *> rowWidgets() const;
    //! The status text a session's row shows.
    static QString statusText(const CodeSession &session);

private:
    void refresh() override;
    QWidget *row(const CodeSession &session, bool first);

    LinkButton *m_link;
    EmptyNote *m_empty;
};

} // namespace Homes::TechLead
