#pragma once

#include "core/account/roles.h"

#include "views/controls/painted_button.h"

#include <QList>

class Tokens;

//! A member's roles as short chips; for a viewer who manages members, the chips open a
//! menu with every role to check or uncheck, with the focus ring around them while the
//! keyboard is on them. A member's last role stays checked. The chips change only when
//! the caller sets the roles again.
class RolePickerMenu : public PaintedButton
{
    Q_OBJECT
public:
    RolePickerMenu(const Tokens &colors, const QList<Role> &roles, bool enabled, QWidget *parent = nullptr);

    //! The roles after choosing \a role in the menu: added in front when missing, taken
    //! out when held; none when that would leave no role. Sorted into the fixed order.
    static std::optional<QList<Role>> chosen(const QList<Role> &roles, Role role);

    QList<Role> roles() const { return m_roles; }
    bool picks() const { return m_enabled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    //! A new role list, each role once in the fixed order, never empty.
    void changed(const QList<Role> &roles);

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(QAction *action, Role role);

    const Tokens &m_colors;
    QList<Role> m_roles;
    bool m_enabled;
};
