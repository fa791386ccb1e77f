/*
 * Lays out one person's avatar, name, roles and remove button, and edits the roles through a
 * checkable menu. A tick in the menu goes to choose(), which works out the next list, passes it to
 * setRoles() and emits rolesChanged() when it differs. setRoles() brings the menu's ticks, the
 * button's text and its accessible name in line with the list and emits nothing, so a caller gets
 * no echo.
 */
#include "views/new_project/team_row.h"

#include "core/account/roles.h"
#include "core/backend/storage_addresses.h"
#include "views/controls/avatar.h"
#include "views/controls/push_button.h"
#include "views/controls/label_p.h"
#include "views/new_project/new_project_styles.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

//! The roles' label on a soft brand capsule; a click opens its menu.
class RolesButton : public PaintedButton
{
public:
    explicit RolesButton(const TeamRowStyle &style)
        : m_style(style)
    {
        setFont(style.roles);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The width follows the text, and the fixed size policy makes this hint the button's real
        // size, so the layout has to hear of a change of roles.
        return {QFontMetrics(m_style.roles).horizontalAdvance(text()) + 2 * m_style.rolesPaddingX, m_style.rolesHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FocusRing focusRing() const override { return {m_style.focusRing, 2, height() / 2.0}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, m_style.rolesFill);
        painter.setFont(m_style.roles);
        painter.setPen(m_style.rolesText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    const TeamRowStyle &m_style;
};

} // namespace

TeamRow::TeamRow(const Styles &styles, const TeamRowStyle &style, ImageCache *cache, const std::optional<Person> &person,
                 const QList<Role> &roles, QWidget *parent)
    : QWidget(parent)
    , m_rolesButton(new RolesButton(style))
    , m_menu(new QMenu(this))
    , m_remove(new PushButton(style.remove, QString()))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(style.paddingX, style.paddingY, style.paddingX, style.paddingY);
    line->setSpacing(style.spacing);
    auto *avatar = new Avatar(styles.avatar, cache, style.avatar);
    // Without a profile the avatar is given no person; a profile without a photo passes an empty
    // address along with the initials and tint.
    if (person)
        avatar->setPerson(person->initials, person->tint, Backend::photo(*person).value_or(QUrl()));
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    line->addWidget(styledLabel(person ? person->name : tr("Someone"), style.name, style.nameColor), 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(m_rolesButton, 0, Qt::AlignVCenter);
    m_remove->setSymbol(QStringLiteral("xmark"));
    m_remove->setFixedSize(style.removeSide, style.removeSide);
    m_remove->setAccessibleName(tr("Remove %1").arg(person ? person->name : tr("them")));
    line->addWidget(m_remove, 0, Qt::AlignVCenter);

    for (const Role role : allRoles()) {
        QAction *action = m_menu->addAction(label(role));
        action->setCheckable(true);
        // triggered comes from the user's choice and not from setChecked(), so setRoles() can set
        // the ticks without coming back to choose().
        connect(action, &QAction::triggered, this, [this, role](bool on) { choose(role, on); });
    }
    m_rolesButton->setMenu(m_menu);
    connect(m_remove, &QAbstractButton::clicked, this, &TeamRow::removeClicked);
    setRoles(roles);
}

void TeamRow::setRoles(const QList<Role> &roles)
{
    m_roles = roles;
    const QList<QAction *> actions = m_menu->actions();
    // Actions were added in allRoles() order, so action i stands for role i; another action in
    // this menu would break the match.
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(m_roles.contains(allRoles().at(i)));
    m_rolesButton->setText(rolesText());
    m_rolesButton->setAccessibleName(tr("Roles: %1").arg(rolesText()));
    m_rolesButton->updateGeometry();
}

QString TeamRow::rolesText() const
{
    QStringList labels;
    for (const Role role : m_roles)
        labels.append(shortName(role));
    return labels.join(QStringLiteral(" \u00b7 "));
}

void TeamRow::choose(Role role, bool on)
{
    // Ticking puts the role last. With two roles, unticking one leaves the other; with one left
    // the size is 1, nothing is removed and the list stays as it was.
    QList<Role> next = m_roles;
    if (on)
        next.append(role);
    else if (next.size() >= 2)
        next.removeAll(role);
    // Compared before setRoles(), which overwrites m_roles with next.
    const bool changed = next != m_roles;
    // Also when nothing changed: the last role's tick comes back.
    setRoles(next);
    if (changed)
        Q_EMIT rolesChanged(m_roles);
}
