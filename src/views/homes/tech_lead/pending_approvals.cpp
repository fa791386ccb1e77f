/*
 * Lists what waits for the user's approval or review and sends approvals to the server. refresh()
 * computes the rows from the project, the account's people and today's date, then hands them to a
 * lazy column under keys that say when a row must be rebuilt. A click on "Approve" runs approve()
 * as a coroutine; it touches only the failure text, and the list itself changes through a later
 * refresh().
 */
#include "views/homes/tech_lead/pending_approvals.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/document_edits.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/lazy_column.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPointer>

namespace Homes::TechLead {

using Color::Token;

PendingApprovals::PendingApprovals(const Context &context, QWidget *parent)
    : ListPanel(context, {planKinds}, tr("Pending approvals"), QString(), parent)
    , m_empty(new EmptyNote(context.theme, tr("Nothing waiting on you.")))
    , m_column(new LazyColumn)
    , m_failure(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
{
    m_failure->setWrapping();
    m_failure->setContentsMargins(0, 4, 0, 0);
    m_failure->hide();
    list()->addWidget(m_empty);
    list()->addWidget(m_column);
    list()->addWidget(m_failure);
    // People feed into the rows too, and they belong to the account, so project changes alone
    // would not cover them.
    connect(&context.account, &Account::peopleChanged, this, &PendingApprovals::schedule);
    refresh();
}

QList<QWidget *> PendingApprovals::rowWidgets() const
{
    return m_column->widgets();
}

// A hidden failure keeps its old sentence, so visibility decides whether there is one to report.
QString PendingApprovals::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void PendingApprovals::refresh()
{
    m_rows = Homes::pendingRows(m_context.model, m_context.account.people(), Days::iso(m_context.now()));
    // A row is kept while it shows the same thing; only a changed row is built again.
    QStringList keys;
    // The version belongs in the key because the "Approve" button holds the version it was built
    // with: when a draft goes from 3 to 4, the row is rebuilt and its button approves 4. The null
    // character keeps fields apart, so "ab" with "c" differs from "a" with "bc".
    for (const Homes::PendingRow &row : std::as_const(m_rows))
        keys.append(QStringList{row.id, row.title, row.sub, QString::number(row.v)}.join(QChar(0)));
    // The builder captures its own copy of the rows, so an index it is given later still refers to
    // the list these keys came from.
    m_column->setItems(
        keys, [this, rows = m_rows](qsizetype index) { return row(rows.at(index)); }, [](qsizetype, int) { return 56; });
    // A kept row may have moved, for example from second to first when the row above it leaves, so
    // the line follows the current index instead of being fixed when the row is built.
    for (QWidget *widget : m_column->widgets())
        widget->findChild<Rule *>()->setVisible(m_column->indexOf(widget) > 0);
    m_empty->setVisible(m_rows.isEmpty());
    panel()->setHint(m_rows.isEmpty() ? QString() : tr("%1 open").arg(m_rows.size()));
}

QWidget *PendingApprovals::row(const Homes::PendingRow &row)
{
    Theme &theme = m_context.theme;
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new Text(theme, theme.area<HomeStyles>().itemTitle, Token::ink, row.title));
    auto *sub = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, row.sub);
    sub->setWrapping();
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    if (row.approve) {
        auto *button = new PushButton(theme.styles().limeSmall, tr("Approve"));
        // The id and version are copied into the click handler, as the row reference ends with
        // this call.
        connect(button, &QAbstractButton::clicked, this, [this, id = row.id, v = row.v] { approve(id, v); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    } else {
        auto *button = new PushButton(theme.area<HomeStyles>().secondary, tr("Open"));
        const HomeNav nav = m_context.nav;
        connect(button, &QAbstractButton::clicked, this, [nav, id = row.id] { nav.open(id); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    line->setAccessibleName(row.title);
    // Built without a visible line; refresh() decides that once the row has its place.
    inThemeColor(Rule::over({}, line, false), theme, Token::line);
    return line;
}

// The arguments are taken by value because they must live in the coroutine across the wait;
// references to a caller's values could dangle by then.
QCoro::Task<> PendingApprovals::approve(QString fileId, qint64 v)
{
    m_failure->hide();
    // The panel can be destroyed while the request is under way. The guarded pointer then turns
    // null, and the failure branch must check it before using any member.
    QPointer self(this);
    try {
        co_await ProjectEdits::of(m_context.model).documents().approve(fileId, v);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_failure->setText(tr("Couldn't approve it: %1").arg(errorMessage(error)));
        m_failure->show();
    }
}

} // namespace Homes::TechLead
