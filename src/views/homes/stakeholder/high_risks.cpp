#include "views/homes/stakeholder/high_risks.h"

#include "core/homes/client_summary.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Color::Token;

ClientRiskRow::ClientRiskRow(const HomeContext &context, const Risk &risk, QWidget *parent)
    : QWidget(parent)
    , m_risk(risk)
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *title = new HomeText(theme, theme.area<HomeStyles>().itemTitle, Token::ink, risk.title);
    title->setWrapping();
    column->addWidget(title);
    if (risk.mitigation && !risk.mitigation->isEmpty()) {
        m_mitigation = new HomeText(theme, theme.area<HomeStyles>().note, Token::text2, *risk.mitigation);
        m_mitigation->setWrapping();
        column->addWidget(m_mitigation);
    }
    if (risk.owner && !risk.owner->isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new OwnerFace(context, *risk.owner, 16), 0, Qt::AlignVCenter);
        QString text = *risk.owner;
        if (risk.review)
            text += tr(" \u00b7 review ") + *risk.review;
        m_owner = new HomeText(theme, theme.area<HomeStyles>().meta, Token::muted, text);
        line->addWidget(m_owner, 1, Qt::AlignVCenter);
        column->addLayout(line);
    }
}

ClientHighRisks::ClientHighRisks(const HomeContext &context, QWidget *parent)
    : HomeListPanel(context, {ProjectChanges::Kind::Records, {QStringLiteral("risk")}}, tr("High risks"), std::nullopt,
                    parent)
    , m_empty(new HomeEmpty(context.theme, tr("No high risks right now.")))
{
    list()->addWidget(m_empty);
    refresh();
}

QList<ClientRiskRow *> ClientHighRisks::rows() const
{
    return listed<ClientRiskRow>();
}

bool ClientHighRisks::isEmptyShown() const
{
    return !m_empty->isHidden();
}

void ClientHighRisks::refresh()
{
    const QList<Risk> risks = Homes::highRisks(m_context.model);
    m_empty->setVisible(risks.isEmpty());
    showRows<Risk>(
        risks, [](const Risk &risk) { return risk.id; },
        [this](const Risk &risk) { return new ClientRiskRow(m_context, risk); }, {.from = 1});
}
