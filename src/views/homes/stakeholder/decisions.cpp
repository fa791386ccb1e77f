/*
 * Lists the project's recent decision records as pairs of label and text. The panel takes the
 * records from the model and hands showRows one function that names a record by its label and one
 * that builds its row. A row gets its strings once, in its constructor, and offers no way to
 * change them later.
 */
#include "views/homes/stakeholder/decisions.h"

#include "core/project/project_model.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Homes::Stakeholder {

using Color::Token;

DecisionRow::DecisionRow(Theme &theme, const Homes::DecisionLine &line, QWidget *parent)
    : QWidget(parent)
    , m_label(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, line.label))
    , m_text(new Text(theme, theme.area<HomeStyles>().body, Token::text2, line.text))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    m_label->setWrapping();
    // With the label fixed at 56 and a spacing of 12, each text starts at x 68 however long its
    // label is; a longer label wraps.
    m_label->setFixedWidth(56);
    // The two sizes share the first baseline.
    m_label->setContentsMargins(0, QFontMetrics(m_text->font()).ascent() - QFontMetrics(m_label->font()).ascent(), 0, 0);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_text->setWrapping();
    row->addWidget(m_text, 1, Qt::AlignTop);
}

Decisions::Decisions(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions}, tr("Recent decisions"),
                std::nullopt, parent)
{
    // The first fill happens here, since a virtual call from the base constructor would not reach
    // this override.
    refresh();
}

QList<DecisionRow *> Decisions::rows() const
{
    return listed<DecisionRow>();
}

void Decisions::refresh()
{
    showRows<Homes::DecisionLine>(
        Homes::recentDecisions(m_context.model), [](const Homes::DecisionLine &line) { return line.label; },
        [this](const Homes::DecisionLine &line) { return new DecisionRow(m_context.theme, line); }, {.ruled = true});
}

} // namespace Homes::Stakeholder
