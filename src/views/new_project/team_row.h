#pragma once

#include "core/account/roles.h"
#include "core/rows/account_rows.h"

#include <QList>
#include <QWidget>

#include <optional>

class PushButton;
class ImageCache;
class PaintedButton;
class QMenu;
struct Styles;
struct TeamRowStyle;

//! One teammate of a project to be made: the avatar, the name ("Someone" without a
//! profile), the roles as short labels opening a menu of every role, and a remove button.
//! The menu keeps at least one role: unticking the last one changes nothing.
class TeamRow : public QWidget
{
    Q_OBJECT
public:
    //! \a styles and \a style must outlive the row; \a cache may be null.
    TeamRow(const Styles &styles, const TeamRowStyle &style, ImageCache *cache, const std::optional<Person> &person,
            const QList<Role> &roles, QWidget *parent = nullptr);

    QList<Role> roles() const { return m_roles; }
    void setRoles(const QList<Role> &roles);
    //! The roles' short labels joined by " · ".
    QString rolesText() const;
    PaintedButton *rolesButton() const { return m_rolesButton; }
    QMenu *rolesMenu() const { return m_menu; }
    PushButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    //! A role ticked or unticked in the menu, with the new list (the new role last).
    void rolesChanged(const QList<Role> &roles);
    void removeClicked();

private:
    void choose(Role role, bool on);

    QList<Role> m_roles;
    PaintedButton *m_rolesButton;
    QMenu *m_menu;
    PushButton *m_remove;
};
