#pragma once

#include "core/backend/writes_payloads.h"
#include "core/rows/account_rows.h"

#include <QDialog>
#include <QList>

class Account;
class Labeled;
class PushButton;
class QFrame;
class QLabel;
class QStackedLayout;
class ChoiceCard;
class Sheet;
class TextArea;
struct Styles;

//! "Invite people to <workspace>": addresses typed freely, member or admin, then one
//! line per address the server reported, with the join link to share where one was
//! issued. It never closes itself after a send; inviting again means opening it again.
class InviteForm : public QDialog
{
    Q_OBJECT
public:
    InviteForm(const Styles &styles, Account &account, const Workspace &workspace, QWidget *parent = nullptr);

    //! The cleaned addresses of the typed text.
    QStringList list() const;
    //! The sentence for one outcome.
    static QString note(const Writes::Invited &invited, const QString &workspaceName);
    //! The invite button's label for \a count addresses.
    static QString inviteLabel(qsizetype count);

    bool admin() const { return m_admin; }
    QList<Writes::Invited> results() const { return m_results; }
    //! The failure line; empty when none shows.
    QString error() const;

    Sheet *sheet() const { return m_sheet; }
    TextArea *emailsField() const { return m_emails; }
    ChoiceCard *memberCard() const { return m_member; }
    ChoiceCard *adminCard() const { return m_adminCard; }
    PushButton *inviteButton() const { return m_invite; }
    PushButton *cancelButton() const { return m_cancel; }
    PushButton *doneButton() const { return m_done; }
    //! The result rows' share buttons, in row order, null where a row has no link.
    QList<PushButton *> shareButtons() const { return m_shares; }

    //! Starts a send unless nothing is typed or one runs.
    void send();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setAdmin(bool admin);
    void refreshButton();
    void finish(const QList<Writes::Invited> &results, const QString &failure);
    void showResults();

    const Styles &m_styles;
    Account &m_account;
    Workspace m_workspace;
    bool m_admin = false;
    bool m_busy = false;
    QList<Writes::Invited> m_results;
    Sheet *m_sheet;
    QWidget *m_input;
    QFrame *m_resultsBox;
    TextArea *m_emails;
    ChoiceCard *m_member;
    ChoiceCard *m_adminCard;
    QLabel *m_error;
    PushButton *m_cancel;
    PushButton *m_invite;
    PushButton *m_done;
    QList<PushButton *> m_shares;
};
