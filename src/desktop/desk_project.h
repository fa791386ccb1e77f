#pragma once

#include "core/rows/account_rows.h"
#include "desktop/palette.h"
#include "desktop/desk_styles.h"
#include "views/chat/chat_styles.h"
#include "views/forms/alert_sheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Account;
class ChatView;
class ConnectorsSheet;
class DeskEditor;
class DeskState;
class DeskStatusBar;
class DeskTopBar;
class ExplorerPane;
class ImageCache;
class ProjectModel;
class Router;
class Theme;

//! The content of the main window while a project is open: the top bar, the explorer
//! pane, the editor column, the chat pane, each side pane with its drag handle, and the
//! status bar; the palette sheet, the alerts, and the Ctrl+K and Ctrl+J shortcuts. Owns
//! the project's model for as long as it lives; stops it when it goes.
class DeskProject : public QWidget
{
    Q_OBJECT
public:
    //! \a live: the desk listens to and loads the project itself. The account, router,
    //! theme and cache must outlive the desk.
    DeskProject(std::unique_ptr<ProjectModel> model, bool live, Router &router, Account &account, Theme &theme,
                ImageCache *cache, QWidget *parent = nullptr);
    ~DeskProject() override;

    DeskState &state() const { return *m_state; }
    ProjectModel &model() const { return *m_model; }
    DeskTopBar *topBar() const { return m_topBar; }
    DeskEditor *editor() const { return m_editor; }
    DeskStatusBar *statusBar() const { return m_statusBar; }
    //! The explorer and chat panes; hidden when they are not shown.
    ExplorerPane *explorerPane() const { return m_explorer; }
    ChatView *chatPane() const { return m_chat; }
    //! The open palette, or null.
    Palette *palette() const { return m_palette; }
    //! The open alert, or null.
    AlertSheet *alertBox() const { return m_alertBox; }
    //! The connectors sheet while DeskState::connectorsOpen is set.
    ConnectorsSheet *connectorsSheet() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void placePanes();
    void showPalette(bool open);
    void showAlert();
    void showConnectors(bool open);
    void refreshTopBar();
    //! The chat is about the active tab's file.
    void focusChat();

    std::unique_ptr<ProjectModel> m_model;
    DeskState *m_state;
    Account &m_account;
    Theme &m_theme;
    ImageCache *m_cache;
    DeskStyles m_styles;
    ChatStyles m_chatStyles;

    QWidget *m_content = nullptr;
    DeskTopBar *m_topBar = nullptr;
    std::optional<Workspace> m_topBarWorkspace; //!< the workspace the top bar shows
    QWidget *m_body = nullptr;
    ExplorerPane *m_explorer = nullptr;
    QWidget *m_explorerHandle = nullptr;
    DeskEditor *m_editor = nullptr;
    QWidget *m_chatHandle = nullptr;
    ChatView *m_chat = nullptr;
    DeskStatusBar *m_statusBar = nullptr;
    QPointer<Palette> m_palette;
    QPointer<AlertSheet> m_alertBox;
    QPointer<ConnectorsSheet> m_connectorsSheet;
};
