/*
 * Builds the panel of change requests: a heading with their total, then one clickable row each, or
 * a note when there are none. Block::refresh() calls build(), which takes a fresh list from the
 * model and hands it to setDividedRows() with a function that calls requestRow() when a row is
 * wanted, which may be long after build() has returned. A row's click passes the request's id to
 * the context's nav. The class itself keeps nothing between builds: each build's list lives in its
 * row function.
 */
#include "views/homes/delivery/change_requests.h"

#include "core/homes/delivery_documents.h"
#include "views/controls/dot.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/lazy_column.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Homes::Delivery {

using Color::Token;


ChangeRequests::ChangeRequests(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    // Called here and not in Block's constructor, where build() would still be pure virtual.
    refresh();
}

QWidget *ChangeRequests::build()
{
    Theme &theme = m_context.theme;
    const QList<ChangeRequest> requests = changeRequests(m_context.model, Days::iso(m_context.now()));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No count at all for an empty list, rather than "0 total"; three requests give "3 total".
    const std::optional<QString> hint = requests.isEmpty() ? std::nullopt : std::optional(tr("%1 total").arg(requests.size()));
    // Made inside this panel, so that the rows' column finds the home's scroll area around it
    // and builds only the rows near the view.
    auto *panel = new Panel(theme, tr("Change requests"), hint, nullptr, content, this);
    if (requests.isEmpty()) {
        column->addWidget(new EmptyNote(
            theme, tr("None yet. When someone asks for a change in chat, Vantoly opens one here and drafts every doc it touches.")));
        return panel;
    }
    auto *rows = new LazyColumn;
    column->addWidget(rows);
    // The keys stand in the order of requests, since a row's index is looked up in that same list.
    QStringList keys;
    for (const ChangeRequest &request : requests)
        keys.append(request.id);
    // The list is captured by value: rows are made on demand after this function's own copy is
    // gone.
    setDividedRows(rows, theme, keys, [this, requests](qsizetype index) { return requestRow(requests.at(index)); });
    return panel;
}

QWidget *ChangeRequests::requestRow(const ChangeRequest &request)
{
    Theme &theme = m_context.theme;
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    auto *key = new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted, request.heading.key);
    key->setObjectName(QStringLiteral("key"));
    // The fixed width starts each title at the same x: 48 and the spacing of 12 put it at 60.
    key->setFixedWidth(48);
    key->setContentsMargins(0, 1, 0, 0);
    row->addWidget(key, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new Text(theme, theme.area<HomeStyles>().itemTitle, Token::ink, request.heading.title);
    title->setObjectName(QStringLiteral("title"));
    title->setMinimumWidth(0);
    texts->addWidget(title);
    auto *detail = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, request.detail);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setMinimumWidth(0);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // Implemented once approved; a draft or a revision under way is still a draft.
    auto *state = new QHBoxLayout;
    state->setContentsMargins(0, 1, 0, 0);
    state->setSpacing(6);
    state->addWidget(inThemeColor(new Dot({}), theme, request.approved ? Token::stGreen : Token::stAmber), 0, Qt::AlignVCenter);
    auto *stateText = new Text(theme, theme.area<HomeStyles>().meta, Token::text2, request.approved ? tr("Implemented") : tr("Draft"));
    stateText->setObjectName(QStringLiteral("state"));
    state->addWidget(stateText, 0, Qt::AlignVCenter);
    row->addLayout(state);
    auto *button = new RowButton(label);
    button->setObjectName(request.id);
    // Copies of nav and id, as the click comes after this call and its reference to the request
    // have ended.
    connect(button, &QAbstractButton::clicked, this, [nav = m_context.nav, id = request.id] { nav.open(id); });
    return button;
}

} // namespace Homes::Delivery
