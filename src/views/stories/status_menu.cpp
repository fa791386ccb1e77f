/*
 * Draws a status pill and, when live, offers a menu to change the status. The constructor builds
 * the actions once; setStory and setLive store their input and call refresh, which brings the
 * button and its menu into line with m_live and m_meta. A choice only emits statusChosen: m_meta
 * stays as it is until the owner calls setStory.
 */
#include "views/stories/status_menu.h"

#include "core/planning/story_status.h"
#include "views/stories/pill_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/icon.h"
#include "views/controls/plain_text.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

StatusMenu::StatusMenu(const StatusPillStyle &style, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    auto *menu = new QMenu(this);
    setMenu(menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const StoryStatus::Value value : StoryStatus::allCases()) {
        const StoryStatus status(value);
        QAction *action = menu->addAction(status.label());
        // The raw word kept here is what refresh compares with the story's status to find the
        // current action.
        action->setData(QString(status.rawValue()));
        // m_id is read when the action fires, so actions built once serve whatever story setStory
        // gave last.
        connect(action, &QAction::triggered, this, [this, raw = QString(status.rawValue())] {
            Q_EMIT statusChosen(m_id, raw);
        });
    }
    refresh();
}

void StatusMenu::setStory(const QString &id, const StoryMeta &meta)
{
    m_id = id;
    m_meta = meta;
    refresh();
}

void StatusMenu::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    refresh();
}

void StatusMenu::refresh()
{
    setCursor(m_live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_live ? Qt::StrongFocus : Qt::NoFocus);
    menu()->setEnabled(m_live);
    setToolTip(m_live ? plainToolTip(tr("Status of %1").arg(m_meta.key)) : QString());
    setAccessibleName(StoryStatus::labelFor(m_meta.status));
    for (QAction *action : menu()->actions()) {
        const bool current = action->data().toString() == m_meta.status;
        action->setIcon(Icon::symbol(current ? QStringLiteral("checkmark") : QStringLiteral("circle.fill"),
                                     m_style.menu.icon, m_style.menu.iconSize));
    }
    // Label and chevron both change the ideal width, so the layout must ask for sizeHint again.
    updateGeometry();
    update();
}

QSize StatusMenu::sizeHint() const
{
    return pillSize(m_style, m_meta.status, m_live);
}

QSize StatusMenu::minimumSizeHint() const
{
    return sizeHint();
}

void StatusMenu::changeEvent(QEvent *event)
{
    // The styles were rebuilt for another appearance: the menu icons follow.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    PaintedButton::changeEvent(event);
}

FocusRing StatusMenu::focusRing() const
{
    // Dividing by 2.0 keeps the half of an odd height: 23 gives 10.5.
    return {m_style.colors[Color::Token::brandText], 2, m_style.height / 2.0 - 1};
}

void StatusMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPill(painter, m_style, rect(), m_meta.status, m_live);
}
