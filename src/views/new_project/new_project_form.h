#pragma once

#include "core/account/roles.h"
#include "core/backend/writes_payloads.h"
#include "core/rows/account_rows.h"
#include "views/new_project/new_project_styles.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class Account;
class ImageCache;
class PushButton;
class QComboBox;
class QLabel;
class QMenu;
class QVBoxLayout;
class RoleToggles;
class Router;
class ChoiceCard;
class Sheet;
class TeamRow;
class TextArea;
class TextInput;
struct Styles;

//! "New project": the workspace (when there is a choice), name, description, starter
//! template, the user's own roles and a first team from the workspace's other members,
//! sent in one creation request; the project then opens and the sheet closes. A failure
//! keeps everything entered. Cancel closes it while a creation goes on, and that
//! project still opens.
class NewProjectForm : public QDialog
{
    Q_OBJECT
public:
    //! \a people sorted by name: Unicode scalar values after canonical composition, case
    //! counting, no locale; equal names keep their order.
    static QList<Person> byName(QList<Person> people);

    //! \a styles, \a account and \a router must outlive the form; \a cache may be null.
    //! The project goes into \a workspaceId unless the user picks another.
    NewProjectForm(const Styles &styles, Account &account, Router &router, ImageCache *cache,
                   std::optional<QString> workspaceId, QWidget *parent = nullptr);

    //! The chosen workspace, else the account's first; none without any.
    std::optional<Workspace> workspace() const;
    //! The members of that workspace who may still join the team, by name.
    QList<Person> others() const;

    QList<Role> roles() const { return m_roles; }
    QList<Writes::NewMember> team() const { return m_team; }
    QString seed() const { return m_seed; }
    bool isBusy() const { return m_busy; }
    //! The failure line; empty when none shows.
    QString error() const;

    Sheet *sheet() const { return m_sheet; }
    //! Null with fewer than two workspaces.
    QComboBox *workspacePicker() const { return m_picker; }
    TextInput *nameField() const { return m_name; }
    TextArea *descriptionField() const { return m_description; }
    ChoiceCard *starterCard() const { return m_starter; }
    ChoiceCard *blankCard() const { return m_blank; }
    RoleToggles *roleToggles() const { return m_toggles; }
    QList<TeamRow *> teamRows() const { return m_rows; }
    PushButton *addButton() const { return m_add; }
    QMenu *addMenu() const { return m_addMenu; }
    PushButton *createButton() const { return m_create; }
    PushButton *cancelButton() const { return m_cancel; }

    //! Starts the creation unless the name is blank, no own role is picked, or one runs.
    void create();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> send(Account &account, Router &router, Writes::ProjectBody body, QPointer<NewProjectForm> form);
    void failed(const QString &failure);
    void setSeed(const QString &seed);
    void refreshButton();
    void refreshTeam();
    void refreshMenu();

    const Styles &m_styles;
    NewProjectStyles m_looks;
    Account &m_account;
    Router &m_router;
    ImageCache *m_cache;
    std::optional<QString> m_workspaceId;
    QString m_seed = QStringLiteral("starter");
    QList<Role> m_roles{Role::po, Role::pm};
    QList<Writes::NewMember> m_team;
    bool m_busy = false;

    Sheet *m_sheet;
    QComboBox *m_picker = nullptr;
    TextInput *m_name;
    TextArea *m_description;
    ChoiceCard *m_starter;
    ChoiceCard *m_blank;
    RoleToggles *m_toggles;
    QWidget *m_teamBox;
    QVBoxLayout *m_teamRows;
    QList<TeamRow *> m_rows;
    PushButton *m_add;
    QMenu *m_addMenu;
    QLabel *m_error;
    PushButton *m_cancel;
    PushButton *m_create;
};
