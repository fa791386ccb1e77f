#pragma once

#include "core/rows/account_rows.h"
#include "desktop/top_bar.h"

#include <QDialog>
#include <QPointer>

class Account;
class AccountMenu;
class DeskLayoutButton;
class DeskState;
class ImageCache;
class QAbstractButton;
class QLabel;
class Theme;
struct DeskStyles;

//! The bar across the top of the desk: the way back to all projects, the workspace
//! crumb, the project menu, the search field that opens the palette, the user's role
//! chips (only when wider than 1080), the connectors button, the chat toggle with its
//! unread dot, and the account menu.
class DeskTopBar : public TopBar
{
    Q_OBJECT
public:
    DeskTopBar(DeskState &desk, Account &account, Theme &theme, ImageCache *cache, const DeskStyles &styles,
               QWidget *parent = nullptr);

    QAbstractButton *markButton() const { return m_mark; }
    //! Null when the project's workspace is not the account's.
    QAbstractButton *workspaceButton() const { return m_workspace; }
    DeskLayoutButton *projectButton() const { return m_project; }
    QAbstractButton *searchButton() const { return m_search; }
    QAbstractButton *chatButton() const { return m_chat; }
    DeskLayoutButton *connectorsButton() const { return m_connectors; }
    //! The role chips' texts as shown now.
    QStringList chips() const;
    bool unreadDotShown() const;
    //! The members or project settings sheet while one is open from the project menu.
    QDialog *openSheet() const { return m_sheet; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    //! The open project as the account has it now (renamed, say), else as it was opened.
    Project project() const;
    //! Shows the open project's tile and name in its crumb.
    void refreshProjectCrumb();
    void rebuildProjectMenu();
    void present(QDialog *sheet);
    void refreshChips();

    DeskState &m_desk;
    Account &m_account;
    Theme &m_theme;
    ImageCache *m_cache;
    const DeskStyles &m_styles;
    QAbstractButton *m_mark;
    QAbstractButton *m_workspace = nullptr;
    DeskLayoutButton *m_project;
    QWidget *m_projectTile = nullptr;
    QLabel *m_projectName = nullptr;
    //! What the crumb shows now.
    std::optional<Project> m_shownProject;
    QAbstractButton *m_search;
    QWidget *m_chipRow;
    QList<QWidget *> m_chips;
    DeskLayoutButton *m_connectors;
    QAbstractButton *m_chat;
    AccountMenu *m_accountMenu;
    QPointer<QDialog> m_sheet;
};
