#include "views/homes/stakeholder/decisions.h"

#include "core/project/project_model.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Color::Token;

ClientDecisionRow::ClientDecisionRow(Theme &theme, const Homes::DecisionLine &line, QWidget *parent)
    : QWidget(parent)
    , m_label(new HomeText(theme, theme.area<HomeStyles>().meta, Token::muted, line.label))
    , m_text(new HomeText(theme, theme.area<HomeStyles>().body, Token::text2, line.text))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    m_label->setWrapping();
    m_label->setFixedWidth(56);
    // The two sizes share the first baseline.
    m_label->setContentsMargins(0, QFontMetrics(m_text->font()).ascent() - QFontMetrics(m_label->font()).ascent(), 0, 0);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_text->setWrapping();
    row->addWidget(m_text, 1, Qt::AlignTop);
}

ClientDecisions::ClientDecisions(const HomeContext &context, QWidget *parent)
    : HomeListPanel(context, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions}, tr("Recent decisions"),
                    std::nullopt, parent)
{
    refresh();
}

QList<ClientDecisionRow *> ClientDecisions::rows() const
{
    return listed<ClientDecisionRow>();
}

void ClientDecisions::refresh()
{
    showRows<Homes::DecisionLine>(
        Homes::recentDecisions(m_context.model), [](const Homes::DecisionLine &line) { return line.label; },
        [this](const Homes::DecisionLine &line) { return new ClientDecisionRow(m_context.theme, line); }, {.ruled = true});
}
