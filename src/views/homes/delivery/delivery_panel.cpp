#include "views/homes/delivery/delivery_panel.h"

#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/project/project_refresh.h"

#include <QApplication>
#include <QVBoxLayout>

namespace Homes::Delivery {

Block::Block(const Context &context, Follows follows, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_refresh(new ProjectRefresh(context.model,
                                   follows == Follows::documents
                                       ? ProjectRefresh::Followed{planKinds}
                                       : ProjectRefresh::Followed{ProjectChanges::Kind::Records, {QStringLiteral("risk")}},
                                   [this](const FileChanges &) { refresh(); }, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void Block::schedule()
{
    m_refresh->later();
}

void Block::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted && m_stale)
        refresh();
    else
        updateVisibility();
}

void Block::refresh()
{
    m_refresh->drop();
    if (!m_wanted) {
        m_stale = true;
        return;
    }
    m_stale = false;
    QWidget *next = build();
    if (m_content) {
        // Hidden with the focus in it, the old content would hand the focus on to the next
        // widget, and the home's scroll area would jump to that one.
        if (QWidget *focus = QApplication::focusWidget(); focus && m_content->isAncestorOf(focus))
            focus->clearFocus();
        // Later: the refresh may come from a click inside the old content.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = next;
    if (next)
        layout()->addWidget(next);
    updateVisibility();
}

void Block::updateVisibility()
{
    if (!m_wanted || !m_content)
        hide();
    // Shown again only when this panel hid itself before.
    else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        show();
}

} // namespace Homes::Delivery
