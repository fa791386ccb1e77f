/*
 * Sets up the frame of a panel whose rows a subclass supplies: an inner column with the list in
 * it, wrapped by the titled panel. Followed changes and schedule() both go through one
 * ProjectRefresh, which calls the subclass's refresh().
 */
#include "views/homes/frame/list_panel.h"

#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"

#include <QVBoxLayout>

namespace Homes {

// Leaves the list empty, because refresh() is pure virtual and cannot run before the subclass
// exists; the first fill has to come from there.
ListPanel::ListPanel(const Context &context, const ProjectRefresh::Followed &followed,
                     const QString &title, const std::optional<QString> &hint, QWidget *parent,
                     QWidget *action)
    : QWidget(parent)
    , m_context(context)
    , m_list(new QVBoxLayout)
    , m_refresh(new ProjectRefresh(context.model, followed, [this](const FileChanges &) { refresh(); }, this))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addLayout(m_list);
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    m_panel = new Panel(context.theme, title, hint, action, content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
}

void ListPanel::schedule()
{
    m_refresh->later();
}

QWidget *ListPanel::rule() const
{
    return inThemeColor(new Rule({}), m_context.theme, Color::Token::line);
}

QList<QWidget *> ListPanel::listWidgets() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_list->count(); ++i) {
        // Items that hold a layout or a spacer have no widget and are left out.
        if (QWidget *widget = m_list->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

} // namespace Homes
