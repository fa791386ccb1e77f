#pragma once

#include "core/homes/client_summary.h"
#include "views/homes/frame/list_panel.h"

class HomeText;
class Theme;

//! One decision record: its label in a narrow muted box, the rest of the line beside it.
class ClientDecisionRow : public QWidget
{
    Q_OBJECT
public:
    ClientDecisionRow(Theme &theme, const Homes::DecisionLine &line, QWidget *parent = nullptr);

    HomeText *label() const { return m_label; }
    HomeText *text() const { return m_text; }

private:
    HomeText *m_label;
    HomeText *m_text;
};

//! "Recent decisions": the first five decision records of the decisions document's
//! current version, divided by lines; follows the files and versions.
class ClientDecisions : public HomeListPanel
{
    Q_OBJECT
public:
    explicit ClientDecisions(const HomeContext &context, QWidget *parent = nullptr);

    QList<ClientDecisionRow *> rows() const;

private:
    void refresh() override;
};
