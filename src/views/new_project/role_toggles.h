#pragma once

#include "core/account/roles.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
struct RoleToggleStyle;

//! One pill per role, in the fixed order, wrapping onto new lines: a pill is on while
//! the list holds its role. Clicking one that is on takes its role out; one that is off
//! appends its role, so the list keeps the order of the clicks. It may become empty.
class RoleToggles : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the toggles.
    explicit RoleToggles(const RoleToggleStyle &style, QWidget *parent = nullptr);

    QList<Role> roles() const { return m_roles; }
    void setRoles(const QList<Role> &roles);
    //! In the fixed role order.
    QList<QAbstractButton *> pills() const { return m_pills; }

Q_SIGNALS:
    //! After a click, with the new list.
    void rolesChanged(const QList<Role> &roles);

private:
    void toggle(Role role);

    QList<Role> m_roles;
    QList<QAbstractButton *> m_pills;
};
