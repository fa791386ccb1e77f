#pragma once

#include "core/homes/tech_lead_rules.h"
#include "views/homes/frame/list_panel.h"

class HomeEmpty;
class LinkButton;

//! "Vantoly coding": whether coding is switched on for the project and, when it is, the
//! sessions asking for an answer, the others running and the draft PRs to review, six
//! at most. A row opens its story; the link opens the coding page. Nothing shows until
//! the coding sessions have loaded once.
class TLCoding : public HomeListPanel
{
    Q_OBJECT
public:
    explicit TLCoding(const HomeContext &context, QWidget *parent = nullptr);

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
    HomeEmpty *m_empty;
};
