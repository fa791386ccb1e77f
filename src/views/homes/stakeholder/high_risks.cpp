/*
 * Shows the high risks the model reports, or a note in their place when there are none. The note
 * and the rows share one list: the note is put in first and stays there, and each refresh toggles
 * it and fills in the rows after it.
 */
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

namespace Homes::Stakeholder {

using Color::Token;

RiskRow::RiskRow(const Context &context, const Risk &risk, QWidget *parent)
    : QWidget(parent)
    , m_risk(risk)
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *title = new Text(theme, theme.area<HomeStyles>().itemTitle, Token::ink, risk.title);
    title->setWrapping();
    column->addWidget(title);
    // A missing mitigation and an empty one are treated alike: no text is made, and mitigation()
    // stays null.
    if (risk.mitigation && !risk.mitigation->isEmpty()) {
        m_mitigation = new Text(theme, theme.area<HomeStyles>().note, Token::text2, *risk.mitigation);
        m_mitigation->setWrapping();
        column->addWidget(m_mitigation);
    }
    // The review day is part of the owner's line, so a risk with a review but no owner shows
    // neither.
    if (risk.owner && !risk.owner->isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new OwnerFace(context, *risk.owner, 16), 0, Qt::AlignVCenter);
        QString text = *risk.owner;
        if (risk.review)
            text += tr(" \u00b7 review ") + *risk.review;
        m_owner = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, text);
        line->addWidget(m_owner, 1, Qt::AlignVCenter);
        column->addLayout(line);
    }
}

HighRisks::HighRisks(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Records, {QStringLiteral("risk")}}, tr("High risks"), std::nullopt,
                parent)
    , m_empty(new EmptyNote(context.theme, tr("No high risks right now.")))
{
    // The note has to be in the list before the first refresh, which starts its rows at index 1 to
    // leave index 0 to the note.
    list()->addWidget(m_empty);
    refresh();
}

QList<RiskRow *> HighRisks::rows() const
{
    return listed<RiskRow>();
}

bool HighRisks::isEmptyShown() const
{
    // isHidden() gives the note's own state; isVisible() would also be false while a parent is not
    // on screen yet.
    return !m_empty->isHidden();
}

void HighRisks::refresh()
{
    const QList<Risk> risks = Homes::highRisks(m_context.model);
    m_empty->setVisible(risks.isEmpty());
    showRows<Risk>(
        risks, [](const Risk &risk) { return risk.id; },
        [this](const Risk &risk) { return new RiskRow(m_context, risk); }, {.from = 1});
}

} // namespace Homes::Stakeholder
