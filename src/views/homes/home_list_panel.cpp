/*
 * Hosts a top-aligned list inside a HomePanel and merges rebuild requests through a zero-interval,
 * single-shot timer, whose timeout runs the subclass's refresh().
 */
#include "views/homes/home_list_panel.h"

#include "views/homes/home_context.h"
#include "views/homes/home_panel.h"

#include <QVBoxLayout>

HomeListPanel::HomeListPanel(const HomeContext &context, const QString &title,
                             const std::optional<QString> &hint, QWidget *parent, QWidget *action)
    : QWidget(parent)
    , m_context(context)
    , m_list(new QVBoxLayout)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addLayout(m_list);
    column->addStretch(1);
    m_panel = new HomePanel(context.theme, title, hint, action, content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, [this] { refresh(); });
}

// Starting a running timer restarts it, so several calls in one turn end in one refresh().
void HomeListPanel::schedule()
{
    m_pending.start();
}

void HomeListPanel::clearList()
{
    // Drops a refresh still waiting, as the list is being emptied now.
    m_pending.stop();
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // Rows are deleted at once, so keep no pointers to them.
        delete item->widget();
        delete item;
    }
}
