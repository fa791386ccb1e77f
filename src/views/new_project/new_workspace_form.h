#pragma once

#include <QDialog>

class Account;
class DomainRow;
class PushButton;
class QLabel;
class Sheet;
class TextInput;
struct Styles;

//! "Create a workspace": a name and, for a company address, whether everyone at its
//! domain may join. Creates it with the user as admin, reloads the account, emits
//! created() and closes; a failure keeps it open with the reason. Cancel closes it at
//! any time; a creation under way still finishes and is announced.
class NewWorkspaceForm : public QDialog
{
    Q_OBJECT
public:
    NewWorkspaceForm(const Styles &styles, Account &account, QWidget *parent = nullptr);

    TextInput *nameField() const { return m_name; }
    //! None for an address at a public webmail domain.
    DomainRow *domainRow() const { return m_domain; }
    PushButton *createButton() const { return m_create; }
    PushButton *cancelButton() const { return m_cancel; }
    //! The failure line; empty when none shows.
    QString error() const;

    //! Starts the creation unless the trimmed name is empty or one runs.
    void create();

Q_SIGNALS:
    //! The new workspace's id, after the account has reloaded.
    void created(const QString &workspaceId);

protected:
    //! Return and Enter create from anywhere in the form.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshButton();
    void failed(const QString &failure);

    Account &m_account;
    bool m_busy = false;
    Sheet *m_sheet;
    TextInput *m_name;
    DomainRow *m_domain = nullptr;
    QLabel *m_error;
    PushButton *m_cancel;
    PushButton *m_create;
};
