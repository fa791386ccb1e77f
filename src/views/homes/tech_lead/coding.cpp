/*
 * Lists a project's coding sessions on the tech lead's home and keeps the list in step with the
 * project's coding data. Signals from that data lead to schedule(), and refresh() then derives the
 * hint, link title, empty note and rows from the current state, so no session state is stored
 * here. Two gates decide what shows: coding must have loaded for the panel to be visible at all,
 * and must be switched on for sessions to be listed. The empty note shares the list with the rows
 * and stays at index 0, which both refresh() and rowWidgets() depend on.
 */
#include "views/homes/tech_lead/coding.h"

#include "core/coding/project_coding.h"
#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/theme.h"

#include <QBoxLayout>

namespace Homes::TechLead {

using Color::Token;

// The link is created inside the base class's arguments, so findChild() fetches it back. This
// works only after the base is constructed and while the panel holds no other LinkButton that
// could be found first.
CodingSessions::CodingSessions(const Context &context, QWidget *parent)
    : ListPanel(context, {}, tr("Vantoly coding"), QString(), parent,
                new LinkButton(context.theme.area<HomeStyles>().link, tr("Coding")))
    , m_link(findChild<LinkButton *>())
    , m_empty(new EmptyNote(context.theme, QString()))
{
    // The note must go in before the first refresh(), which places rows from index 1 onwards.
    list()->addWidget(m_empty);
    const HomeNav nav = context.nav;
    connect(m_link, &QAbstractButton::clicked, this, [nav] { nav.show(QStringLiteral("coding")); });
    ProjectCoding &coding = context.model.coding();
    connect(&coding, &ProjectCoding::loadedChanged, this, &CodingSessions::schedule);
    connect(&coding, &ProjectCoding::settingsChanged, this, &CodingSessions::schedule);
    connect(&coding, &ProjectCoding::sessionsChanged, this, &CodingSessions::schedule);
    refresh();
}

// isHidden() reflects only the note's own state, so the text is returned even while a parent of
// the panel is not on screen yet.
QString CodingSessions::emptyText() const
{
    return m_empty->isHidden() ? QString() : m_empty->text();
}

QList<QWidget *> CodingSessions::rowWidgets() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < list()->count(); ++i) {
        QWidget *widget = list()->itemAt(i)->widget();
        if (widget != m_empty)
            rows.append(widget);
    }
    return rows;
}

// The number is needed as well as the status: "pr_open" with number 12 gives "Draft PR #12", while
// "pr_open" without a number falls back to the session's own label.
QString CodingSessions::statusText(const CodeSession &session)
{
    if (session.status == QLatin1String("pr_open") && session.prNumber)
        return tr("Draft PR #%1").arg(*session.prNumber);
    return session.statusLabel();
}

void CodingSessions::refresh()
{
    const ProjectCoding &coding = m_context.model.coding();
    // Before loading, the panel is hidden and the early return leaves its hint, link and rows
    // untouched.
    setVisible(coding.loaded());
    if (!coding.loaded())
        return;
    // Missing settings count as switched off.
    const bool on = coding.settings() && coding.settings()->enabled;
    const Homes::CodingFigures figures = Homes::codingFigures(coding.sessions());
    // When coding is off the list is emptied, so rows from an earlier refresh go away even if
    // sessions still exist.
    const QList<CodeSession> listed = on ? figures.listed : QList<CodeSession>();
    // Only exactly one draft takes the singular: 2 running and 1 draft gives "2 running · 1 draft
    // PR to review", and 0 drafts gives "0 draft PRs".
    if (on)
        panel()->setHint(tr("%1 running \u00b7 %2 draft %3 to review")
                             .arg(figures.running)
                             .arg(figures.drafts)
                             .arg(figures.drafts == 1 ? tr("PR") : tr("PRs")));
    else
        panel()->setHint(tr("off"));
    const QString linkTitle = on ? tr("All sessions") : Homes::maySwitchOnCoding(m_context.model) ? tr("Switch on") : tr("Coding");
    // The titles differ in width, so a changed one must also tell the layout to ask for the link's
    // size again.
    if (m_link->text() != linkTitle) {
        m_link->setText(linkTitle);
        m_link->updateGeometry();
    }
    // Stays empty only when coding is on and sessions are listed, and that emptiness is what hides
    // the note below.
    QString empty;
    if (!on)
        empty = tr("Switch coding on and developers can have Vantoly implement a story and open a draft PR for review.");
    else if (listed.isEmpty())
        empty = tr("Nothing running and no drafts waiting. Developers start Vantoly from a story's card.");
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    QList<std::pair<CodeSession, bool>> rows; // with whether it comes first
    for (qsizetype i = 0; i < listed.size(); ++i)
        rows.append({listed.at(i), i == 0});
    // Rows are keyed by session id and start at 1 to leave the note at index 0 in place.
    showRows<std::pair<CodeSession, bool>>(
        rows, [](const auto &shown) { return shown.first.id; },
        [this](const auto &shown) { return row(shown.first, shown.second); }, {.from = 1});
}

// The button wraps the label and is what goes into the list, so the whole row can be clicked. The
// line above it is left out for the first row.
QWidget *CodingSessions::row(const CodeSession &session, bool first)
{
    Theme &theme = m_context.theme;
    auto *label = new QWidget;
    auto *line = new QHBoxLayout(label);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(12);
    line->addWidget(new Text(theme, theme.area<HomeStyles>().keyStrong, Token::ink, session.storyKey), 0, Qt::AlignVCenter);
    line->addWidget(new Text(theme, theme.area<HomeStyles>().body, Token::text2, session.title), 1, Qt::AlignVCenter);
    auto *status = new Text(theme, theme.area<HomeStyles>().meta,
                            session.status == QLatin1String("asking") ? Token::stAmber : Token::muted,
                            statusText(session));
    // The title takes the spare width, and this minimum keeps a long title from squeezing the
    // status text.
    status->setMinimumWidth(status->sizeHint().width());
    line->addWidget(status, 0, Qt::AlignVCenter);
    auto *button = new Delivery::RowButton(label);
    button->setAccessibleName(session.storyKey + QLatin1Char(' ') + session.title);
    const HomeNav nav = m_context.nav;
    // The id and the navigation are copied because the session is only a reference, which need not
    // outlive this call.
    connect(button, &QAbstractButton::clicked, this, [nav, id = session.fileId] { nav.open(id); });
    inThemeColor(Rule::over({}, button, !first), theme, Token::line);
    return button;
}

} // namespace Homes::TechLead
