#pragma once

#include "views/coding/coding_links.h"
#include "views/project/home_nav.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class Account;
class CodingSetup;
class ElidingLabel;
class FirstFit;
class ProjectModel;
class PushButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class RoundedFrame;
class SessionRow;
class Theme;

//! A project's Coding page: what coding does, its setup (or a prompt to connect a
//! repository), and the sessions of the last 30 days in running, draft and finished
//! groups, for everyone or only the user's own. Starts the coding and connectors
//! stores when shown; changes nothing itself but through its setup.
class CodingView : public QWidget
{
    Q_OBJECT
public:
    //! \a connect opens the desk's Connectors sheet.
    CodingView(ProjectModel &model, const Account &account, HomeNav nav, Theme &theme, std::function<void()> connect,
               QWidget *parent = nullptr);

    void setLinks(CodingLinks links);
    void setClock(std::function<QDateTime()> now);

    //! The setup view, while it shows.
    CodingSetup *setup() const;
    //! The group titles shown, in order.
    QStringList groupTitles() const;
    QList<SessionRow *> rows() const;
    QString countsLine() const;
    QString emptyLine() const;
    QToolButton *mineButton() const { return m_mine; }
    QToolButton *everyoneButton() const { return m_everyone; }
    //! The frame around "Everyone" and "Mine".
    RoundedFrame *filter() const { return m_filter; }
    //! The setup area's state: "placeholder", "setup", "connect" or "unread".
    QString setupState() const { return m_setupState; }
    //! 0 while title and sentence stand side by side, 1 while the sentence is under the title.
    int headingArrangement() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildSetup();
    void rebuildSessions();
    void dress();

    ProjectModel &m_model;
    const Account &m_account;
    HomeNav m_nav;
    Theme &m_theme;
    std::function<void()> m_connect;
    CodingLinks m_links;
    std::function<QDateTime()> m_now;
    bool m_mineOnly = false;
    QString m_setupState;
    QString m_setupIdentity;

    QScrollArea *m_scroll;
    QWidget *m_column;
    QLabel *m_title;
    ElidingLabel *m_lede;
    FirstFit *m_heading = nullptr;
    QWidget *m_setupArea;
    QVBoxLayout *m_setupLayout;
    QPointer<CodingSetup> m_setup;
    QWidget *m_sessions;
    QLabel *m_sessionsTitle;
    ElidingLabel *m_counts;
    RoundedFrame *m_filter;
    QToolButton *m_everyone;
    QToolButton *m_mine;
    QLabel *m_empty;
    QVBoxLayout *m_groups;
};
