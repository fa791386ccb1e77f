#pragma once

#include <QTimer>
#include <QWidget>

class Account;
class Dot;
class ProjectModel;
class QAbstractButton;
class QLabel;
struct DeskStyles;

namespace Hosted {
class RealtimeClient;
}

//! The strip under the desk: live (loaded, with the project channel joined), connecting, or
//! offline with the time left to the next attempt and "Retry now"; then the member count,
//! the open drafts the server holds, the documents whose saves wait to be sent, and the
//! drafts waiting on the user. Follows the model, its Outbox, the realtime socket, and the
//! account's row of the project for its members. "Retry now" is the window's last Tab stop;
//! the bar itself holds the keyboard while a retry it started is under way, named by its
//! live text.
class DeskStatusBar : public QWidget
{
    Q_OBJECT
public:
    DeskStatusBar(ProjectModel &model, Hosted::RealtimeClient &realtime, const Account &account,
                  const DeskStyles &styles, QWidget *parent = nullptr);

    QString liveText() const;
    //! Shown while offline: tries to connect at once.
    QAbstractButton *retryButton() const { return m_retry; }
    QString membersText() const;
    QString draftsText() const;
    //! Empty when no save waits to be sent.
    QString unsentText() const;
    //! Empty when no draft waits on the user.
    QString waitingText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void refreshLive();
    qsizetype memberCount() const;

    ProjectModel &m_model;
    Hosted::RealtimeClient &m_realtime;
    const Account &m_account;
    const DeskStyles &m_styles;
    Dot *m_liveDot;
    QLabel *m_live;
    QAbstractButton *m_retry;
    //! Whether "Retry now" showed the keyboard's ring when it went.
    bool m_retryRinged = false;
    //! Counts down the wait while offline.
    QTimer m_countdown;
    QLabel *m_members;
    QLabel *m_drafts;
    QLabel *m_unsent;
    QWidget *m_waitingItem;
    QLabel *m_waiting;
};
