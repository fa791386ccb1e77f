#pragma once

#include "core/homes/client_summary.h"
#include "views/homes/frame/list_panel.h"

class Theme;

namespace Homes {
class Text;
} // namespace Homes

namespace Homes::Stakeholder {

//! One decision record: its label in a narrow muted box, the rest of the line beside it.
class DecisionRow : public QWidget
{
    Q_OBJECT
public:
    DecisionRow(Theme &theme, const Homes::DecisionLine &line, QWidget *parent = nullptr);

    Text *label() const { return m_label; }
    Text *text() const { return m_text; }

private:
    Text *m_label;
    Text *m_text;
};

//! "Recent decisions": the first five decision records of the decisions document's
//! current version, divided by lines; follows the files and versions.
class Decisions : public ListPanel
{
    Q_OBJECT
public:
    explicit Decisions(const Context &context, QWidget *parent = nullptr);

    QList<DecisionRow *> rows() const;

private:
    void refresh() override;
};

} // namespace Homes::Stakeholder
