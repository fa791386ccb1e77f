/*
 * Lists the risks tied to stories, each as a clickable row that opens its story. refresh() takes
 * the risks from the model, builds a key for each from everything its row displays, and lets a
 * lazy column keep or rebuild rows by those keys. row() looks the story up again when it is built,
 * so the key has to cover the story's fields as well as the risk's.
 */
#include "views/homes/tech_lead/tech_risk.h"

#include "core/homes/tech_lead_rules.h"
#include "core/project/project_model.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/lazy_column.h"
#include "views/stories/status_pill.h"
#include "views/theme/theme.h"

#include <QBoxLayout>

namespace Homes::TechLead {

using Color::Token;

// Besides file changes, which can alter a story's key or status, only records of the "risk" kind
// are asked for.
TechRisk::TechRisk(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Records, {QStringLiteral("risk")}},
                tr("Stories with technical risk"), tr("from the risk register"), parent)
    , m_empty(new EmptyNote(context.theme, tr("No stories are flagged.")))
    , m_column(new LazyColumn)
{
    list()->addWidget(m_empty);
    list()->addWidget(m_column);
    // The first rows are made on the next turn, once the home's scroll area holds the panel,
    // so that only those in view are built.
    schedule();
}

QList<QWidget *> TechRisk::rowWidgets() const
{
    return m_column->widgets();
}

void TechRisk::refresh()
{
    // The code below dereferences storyId without a test, so it relies on storyRisks() returning
    // only risks that have one.
    m_risks = Homes::storyRisks(m_context.model);
    // A row is kept while its risk and its story's key and status stay.
    QStringList keys;
    for (const Risk &risk : std::as_const(m_risks)) {
        // An unknown file id yields a default row, so a story that cannot be found is handled like
        // a file without story data.
        const std::optional<StoryMeta> meta = m_context.model.files().value(*risk.storyId).story;
        // A missing mitigation shows a placeholder sentence while an empty one shows nothing, so
        // the key uses a control character for the missing case. Without it, going from one to the
        // other would leave the old row standing.
        keys.append(QStringList{risk.id, risk.title, risk.severity, risk.mitigation.value_or(QStringLiteral("\x01")),
                                *risk.storyId, meta ? meta->key : QString(), meta ? meta->status : QString()}
                        .join(QChar(0)));
    }
    // The risks are copied into the builder so that rows built later use the list their index
    // belongs to.
    m_column->setItems(
        keys, [this, risks = m_risks](qsizetype index) { return row(risks.at(index)); }, [](qsizetype, int) { return 62; });
    // Set on each refresh because a kept row can change place, and the top row has no line above
    // it.
    for (QWidget *widget : m_column->widgets())
        widget->findChild<Rule *>()->setVisible(m_column->indexOf(widget) > 0);
    m_empty->setVisible(m_risks.isEmpty());
}

// Without story data the key and the status pill are left out, and the accessible name is the
// risk's title alone.
QWidget *TechRisk::row(const Risk &risk)
{
    Theme &theme = m_context.theme;
    const std::optional<StoryMeta> meta = m_context.model.files().value(*risk.storyId).story;
    auto *label = new QWidget;
    auto *lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 10, 0, 10);
    lines->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    if (meta)
        first->addWidget(new Text(theme, theme.area<HomeStyles>().key, Token::muted, meta->key), 0, Qt::AlignVCenter);
    // The title takes the spare width, which pushes the severity badge to the right edge.
    first->addWidget(new Text(theme, theme.area<HomeStyles>().itemText, Token::ink, risk.title), 1, Qt::AlignVCenter);
    first->addWidget(new SeverityBadge(theme, risk.severity), 0, Qt::AlignVCenter);
    lines->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    if (meta)
        second->addWidget(new StatusPill(theme.styles().statusPill, meta->status), 0, Qt::AlignVCenter);
    second->addWidget(
        new Text(theme, theme.area<HomeStyles>().meta, Token::muted, risk.mitigation.value_or(tr("No mitigation yet"))), 1,
        Qt::AlignVCenter);
    lines->addLayout(second);

    auto *button = new Delivery::RowButton(label);
    button->setAccessibleName(meta ? meta->key + QLatin1Char(' ') + risk.title : risk.title);
    button->setCursor(Qt::PointingHandCursor);
    const HomeNav nav = m_context.nav;
    // Copies the story id, since the risk is only borrowed for the length of this call.
    connect(button, &QAbstractButton::clicked, this, [nav, id = *risk.storyId] { nav.open(id); });
    // The line starts hidden, and refresh() shows it for rows below the first.
    inThemeColor(Rule::over({}, button, false), theme, Token::line);
    return button;
}

} // namespace Homes::TechLead
