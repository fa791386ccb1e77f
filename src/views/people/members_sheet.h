#pragma once

#include "core/backend/writes_payloads.h"
#include "core/rows/account_rows.h"

#include <QDialog>
#include <QHash>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Account;
class ImageCache;
class Labeled;
class PushButton;
class QLabel;
class RolePickerMenu;
class RowMenu;
class Sheet;
class TextInput;
struct Styles;

//! "Members and roles" of one project: every member with roles and admin mark; managers
//! (admins and PMs) change roles and admin rights, remove members, add people of the
//! workspace and invite by e-mail. Each change is written, then the account reloads and
//! the list redraws from it; nothing changes before the server has.
class MembersSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 620;

    //! Everything given must outlive the sheet.
    MembersSheet(const Styles &styles, Account &account, ImageCache *images, const Project &project,
                 QWidget *parent = nullptr);

    //! The account's copy of the project, else the one given.
    Project current() const;
    //! Whether the signed-in member is an admin or the PM.
    bool manages() const;
    //! The workspace's people not in the project whose profiles are loaded, in the account's order.
    QList<Person> candidates() const;
    //! The note after an invitation of \a projectName.
    static QString inviteNote(const Writes::Invited &invited, const QString &projectName);

    Sheet *sheet() const { return m_sheet; }
    RolePickerMenu *rolePicker(const QString &personId) const { return m_pickers.value(personId); }
    RowMenu *memberMenu(const QString &personId) const { return m_menus.value(personId); }
    //! "Add people"; null for a viewer who doesn't manage.
    PushButton *addButton() const { return m_add; }
    TextInput *inviteField() const { return m_email; }
    PushButton *inviteButton() const { return m_invite; }
    QWidget *inviteRow() const { return m_inviteRow; }
    QString note() const;
    QString failure() const;

    //! Adds \a person as a developer.
    void add(const Person &person);
    //! Invites the typed address as a developer.
    void invite();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildRows(const Project &project, bool manage);
    void rebuildFooter(const Project &project, bool manage);
    void change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded = {});
    void showFailure(const std::optional<QString> &failure);
    void setNote(const QString &note);
    void invited(const std::optional<Writes::Invited> &result, const QString &failure);
    void refreshInviteButton();

    const Styles &m_styles;
    Account &m_account;
    ImageCache *m_images;
    Project m_project;
    bool m_busy = false;
    Sheet *m_sheet;
    QWidget *m_rows;
    QWidget *m_inviteRow;
    TextInput *m_email;
    PushButton *m_invite;
    QLabel *m_note;
    QLabel *m_failure;
    PushButton *m_add = nullptr;
    PushButton *m_done;
    QHash<QString, RolePickerMenu *> m_pickers;
    QHash<QString, RowMenu *> m_menus;
};
