/*
 * Shows the project roles as a wrapping line of on/off capsules and keeps the chosen roles in a
 * list. A click goes to toggle(), which builds the next list, hands it to setRoles() and then
 * announces it. setRoles() is the one place that replaces the list, and it sets each pill from it,
 * so the pills mirror the list and a call from outside sends no signal.
 */
#include "views/new_project/role_toggles.h"

#include "core/account/roles.h"
#include "views/controls/painted_button.h"
#include "views/layouts/flow_layout.h"
#include "views/new_project/new_project_styles.h"

#include <QPainter>
#include <QPainterPath>

namespace {

//! A role's capsule: soft brand with a brand outline while checked.
class RolePill : public PaintedButton
{
public:
    RolePill(const RoleToggleStyle &style, const QString &text)
        : m_style(style)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        // As wide as the medium weight needs, so switching never moves the pills.
        const QFontMetrics metrics(m_style.on);
        return {metrics.horizontalAdvance(text()) + 2 * m_style.paddingX, metrics.height() + 2 * m_style.paddingY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FocusRing focusRing() const override { return {m_style.focusRing, 2, height() / 2.0}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the 1-wide outline, drawn centred on its path, inside
        // the widget: a height of 28 gives a box of 27 and ends of radius 13.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        const bool on = isChecked();
        if (on)
            painter.fillPath(capsule, m_style.fillOn);
        painter.setPen(QPen(on ? m_style.borderOn : m_style.borderOff, 1));
        painter.drawPath(capsule);
        painter.setClipPath(capsule);
        painter.setFont(on ? m_style.on : m_style.off);
        painter.setPen(on ? m_style.textOn : m_style.textOff);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    const RoleToggleStyle &m_style;
};

} // namespace

RoleToggles::RoleToggles(const RoleToggleStyle &style, QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(style.spacing, this);
    for (const Role role : allRoles()) {
        auto *pill = new RolePill(style, label(role));
        // The list decides: a click only asks for the change.
        connect(pill, &QAbstractButton::clicked, this, [this, role] { toggle(role); });
        flow->addWidget(pill);
        m_pills.append(pill);
    }
}

void RoleToggles::setRoles(const QList<Role> &roles)
{
    m_roles = roles;
    // Pills were added in allRoles() order, so pill i stands for role i; changing one order
    // without the other would light the wrong pills.
    for (qsizetype i = 0; i < m_pills.size(); ++i)
        m_pills.at(i)->setChecked(m_roles.contains(allRoles().at(i)));
}

void RoleToggles::toggle(Role role)
{
    QList<Role> next = m_roles;
    // removeAll also clears repeats that came in through setRoles(), so one click is enough to
    // switch a pill off.
    if (next.contains(role))
        next.removeAll(role);
    else
        next.append(role);
    setRoles(next);
    Q_EMIT rolesChanged(m_roles);
}
