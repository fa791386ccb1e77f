#pragma once

#include <QWidget>

class Account;
class ProjectModel;
class QLabel;
struct DeskStyles;

//! The strip under the desk: live (loaded, with the project channel joined) or connecting,
//! the member count, the open drafts and the drafts waiting on the user. Read-only; follows
//! the model, and the account's row of the project for its members.
class DeskStatusBar : public QWidget
{
    Q_OBJECT
public:
    DeskStatusBar(ProjectModel &model, const Account &account, const DeskStyles &styles, QWidget *parent = nullptr);

    QString liveText() const;
    QString membersText() const;
    QString draftsText() const;
    //! Empty when no draft waits on the user.
    QString waitingText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    qsizetype memberCount() const;

    ProjectModel &m_model;
    const Account &m_account;
    const DeskStyles &m_styles;
    QWidget *m_liveDot;
    QLabel *m_live;
    QLabel *m_members;
    QLabel *m_drafts;
    QWidget *m_waitingItem;
    QLabel *m_waiting;
};
