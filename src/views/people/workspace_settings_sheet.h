#pragma once

#include "core/account/people.h"
#include "core/rows/account_rows.h"
#include "views/people/picture_picker.h"
#include "views/theme/control_styles.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class Account;
class DomainRow;
class ImageCache;
class InviteForm;
class LinkButton;
class PushButton;
class QLabel;
class QVBoxLayout;
class RowMenu;
class Sheet;
class TextInput;
struct Styles;

//! "Workspace settings" for one workspace: its logo, name, joining by the user's company
//! domain, its members and, for admins, the open invitations and "Invite people". Every
//! member may look and leave; admins change things. Each change is written, then the
//! account reloads and the sheet redraws from it; a failure shows in red at the bottom.
class WorkspaceSettingsSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 620;

    //! Everything given must outlive the sheet. \a workspace is shown while the account
    //! holds no newer copy of it.
    WorkspaceSettingsSheet(const Styles &styles, Account &account, ImageCache *images, const Workspace &workspace,
                           QWidget *parent = nullptr);

    //! Replaces the file dialog that picks a logo.
    void setPicturePicker(PicturePicker picker) { m_picker = std::move(picker); }

    //! The account's copy of the workspace, else the one given.
    Workspace current() const;
    bool adminViewer() const;
    //! The sheet's subtitle for \a name and \a members.
    static QString subtitle(const QString &name, qsizetype members);

    Sheet *sheet() const { return m_sheet; }
    TextInput *nameField() const { return m_name; }
    PushButton *saveButton() const { return m_save; }
    //! None while the box is not shown.
    DomainRow *domainRow() const { return m_domain; }
    //! The menu of a member's row; null where the row has none.
    RowMenu *memberMenu(const QString &userId) const { return m_memberMenus.value(userId); }
    RowMenu *inviteMenu(const QString &inviteId) const { return m_inviteMenus.value(inviteId); }
    QList<People::PendingInvite> invites() const { return m_invites; }
    PushButton *invitePeopleButton() const { return m_invitePeople; }
    PushButton *doneButton() const { return m_done; }
    PushButton *uploadButton() const { return m_upload; }
    LinkButton *removeLogoButton() const { return m_removeLogo; }
    InviteForm *inviteForm() const { return m_inviteForm; }
    //! The failure line; empty when none shows.
    QString failure() const;

    //! Renames the workspace to the trimmed name, when the user is an admin and it differs.
    void rename();
    //! Loads the open invitations (admins only; a failure empties the list).
    void loadInvites();

private:
    void refresh();
    void rebuildLogo(const Workspace &workspace, bool admin);
    void rebuildDomain(const Workspace &workspace, bool admin);
    void rebuildPeople(const Workspace &workspace, bool admin);
    void rebuildInvites(bool admin);
    void refreshSave();
    void change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded = {});
    void showFailure(const std::optional<QString> &failure);
    void pickLogo();
    void openInviteForm();

    const Styles &m_styles;
    LinkButtonStyle m_removeLink;
    Account &m_account;
    ImageCache *m_images;
    Workspace m_workspace;
    PicturePicker m_picker;
    QList<People::PendingInvite> m_invites;
    quint64 m_inviteLoads = 0;
    Sheet *m_sheet;
    QWidget *m_logo;
    TextInput *m_name;
    PushButton *m_save;
    QWidget *m_domainSlot;
    DomainRow *m_domain = nullptr;
    QWidget *m_people;
    QWidget *m_invitesBox;
    QLabel *m_failure;
    PushButton *m_invitePeople;
    PushButton *m_done;
    PushButton *m_upload = nullptr;
    LinkButton *m_removeLogo = nullptr;
    QHash<QString, RowMenu *> m_memberMenus;
    QHash<QString, RowMenu *> m_inviteMenus;
    QPointer<InviteForm> m_inviteForm;
};
