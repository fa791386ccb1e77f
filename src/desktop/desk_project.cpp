/*
 * Assembles the desk of one project and keeps its widgets in step with a shared DeskState.
 * Shortcuts, handles and the chat's signals go to that state; its own signals then come back here
 * to place the panes or to open and close the palette, the connectors sheet and the alerts.
 * build() makes the widget tree, once at construction and again for each change of appearance,
 * while the state, the model and the explorer carry over. The panes have no layout: placePanes()
 * gives them their geometry when the body or the widths change.
 */
#include "desktop/desk_project.h"

#include "core/account/account.h"
#include "core/project/project_model.h"
#include "desktop/desk_editor.h"
#include "desktop/desk_handle.h"
#include "desktop/desk_state.h"
#include "desktop/desk_status_bar.h"
#include "desktop/desk_top_bar.h"
#include "desktop/explorer/explorer_pane.h"
#include "desktop/palette.h"
#include "desktop/tab_order.h"
#include "desktop/tab_strip.h"
#include "platform/hosted/client.h"
#include "views/chat/chat_view.h"
#include "views/chat/composer.h"
#include "views/chat/message_field.h"
#include "views/connectors/connectors_sheet.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

using Color::Token;

// Members are initialised in declaration order, so m_model has to stay declared ahead of m_state,
// which is built from *m_model.
DeskProject::DeskProject(std::unique_ptr<ProjectModel> model, bool live, Router &router, Account &account,
                         Theme &theme, ImageCache *cache, QWidget *parent)
    : QWidget(parent),
      m_model(std::move(model)),
      m_state(new DeskState(*m_model, router, &account, &theme, this)),
      m_account(account),
      m_theme(theme),
      m_cache(cache),
      m_styles(DeskStyles::build(theme.appearance())),
      m_chatStyles(ChatStyles::build(theme.appearance()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();

    auto *palette = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    palette->setContext(Qt::WindowShortcut);
    connect(palette, &QShortcut::activated, this, [this] { m_state->setPalette(true); });
    auto *chat = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this);
    chat->setContext(Qt::WindowShortcut);
    connect(chat, &QShortcut::activated, this, [this] {
        m_state->setChatOpen(!m_state->chatOpen());
        // Opened from the keyboard, the chat takes the keyboard, in its message field.
        if (m_state->chatOpen() && m_chat)
            m_chat->composer()->field()->setFocus(Qt::ShortcutFocusReason);
    });
    const auto onKeys = [this](std::initializer_list<QKeySequence> keys, auto action) {
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    onKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
           [this] { m_state->stepTab(1); });
    // Qt reports Tab with Shift as Key_Backtab, hence the different key from the forward pair.
    onKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
           [this] { m_state->stepTab(-1); });
    // Closes the open tab, never the window; Home stays.
    onKeys({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)},
           [this] { m_state->closeTab(m_state->active()); });

    connect(m_state, &DeskState::widthsChanged, this, &DeskProject::placePanes);
    connect(m_state, &DeskState::chatOpenChanged, this, &DeskProject::placePanes);
    connect(m_state, &DeskState::paletteChanged, this, &DeskProject::showPalette);
    connect(m_state, &DeskState::alertChanged, this, &DeskProject::showAlert);
    connect(m_state, &DeskState::connectorsOpenChanged, this, &DeskProject::showConnectors);
    // Queued, so the bar is replaced from the event loop and not in the middle of the account's
    // call.
    connect(&account, &Account::workspacesChanged, this, &DeskProject::refreshTopBar, Qt::QueuedConnection);
    connect(&account, &Account::peopleChanged, this, [this](const QHash<QString, Person> &people) {
        if (m_chat)
            m_chat->setPeople(people);
    });
    connect(m_state, &DeskState::activeChanged, this, &DeskProject::focusChat);
    // Rebuilt from the event loop: the theme may change from a menu inside the desk, which
    // must not be deleted while it handles the click.
    connect(
        &theme, &Theme::appearanceChanged, this,
        [this](Appearance appearance) {
            // The styles are overwritten in place and before build(): the editor holds a reference
            // to m_styles, so the object has to outlast it, and the new parts must find the new
            // values.
            m_styles = DeskStyles::build(appearance);
            m_chatStyles = ChatStyles::build(appearance);
            build();
        },
        Qt::QueuedConnection);
    // Last, so that whatever start() signals finds the widgets and the connections in place.
    m_state->start(live);
}

// Left to ~QWidget, the children would be deleted after the members, m_model among them, are gone.
// The widgets go while m_state still stands, since the panes refer to it; the state is stopped and
// deleted last.
DeskProject::~DeskProject()
{
    // Everything that holds the model goes before it.
    delete m_palette;
    delete m_alertBox;
    delete m_connectorsSheet;
    delete m_content;
    m_state->stop();
    delete m_state;
}

void DeskProject::refreshTopBar()
{
    // The workspace crumb shows the workspace as the account has it now.
    if (!m_content || m_account.workspace(m_model->project()) == m_topBarWorkspace)
        return;
    auto *bar = new DeskTopBar(*m_state, m_account, m_theme, m_cache, m_styles, m_content);
    // replaceWidget() hands back the old layout item, which the caller owns. The old bar itself is
    // not freed with it and stays a child of m_content, so it is hidden and deleted separately.
    delete m_content->layout()->replaceWidget(m_topBar, bar);
    m_topBar->hide();
    m_topBar->deleteLater();
    m_topBar = bar;
    m_topBarWorkspace = m_account.workspace(m_model->project());
}

void DeskProject::build()
{
    // Every part is built afresh for a new look but the explorer, which takes the new look
    // in place and keeps its selection, name field and toast; what the chat's composer holds
    // moves to the new chat, and the desk's state lives on in m_state.
    QString draft;
    QStringList pending;
    if (m_chat) {
        draft = m_chat->composer()->draft();
        pending = m_chat->composer()->pending();
    }
    // Keeps the old tree alive until the function returns. By then the explorer has moved to the
    // new body; left in the old tree, it would be deleted with it.
    const std::unique_ptr<QWidget> old(m_content);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool focusInExplorer = m_explorer && m_explorer->isAncestorOf(focus);
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new DeskTopBar(*m_state, m_account, m_theme, m_cache, m_styles, m_content);
    m_topBarWorkspace = m_account.workspace(m_model->project());
    column->addWidget(m_topBar);
    m_body = new QWidget(m_content);
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    column->addWidget(m_body, 1);
    m_statusBar = new DeskStatusBar(*m_model, m_model->client().realtime(), m_account, m_styles, m_content);
    column->addWidget(m_statusBar);

    if (m_explorer) {
        // A widget given a new parent is hidden and loses the focus; placePanes() shows it again
        // and the end of this function gives the focus back.
        m_explorer->setParent(m_body);
        m_explorer->restyle(m_theme.styles());
    } else {
        m_explorer = new ExplorerPane(*m_state, m_theme.styles(), m_body);
    }
    m_editor = new DeskEditor(*m_state, m_theme, m_styles, m_cache, m_body);
    m_chat = new ChatView(m_chatStyles, *m_model, m_account.people(), true, {}, m_body);
    if (!draft.isEmpty())
        m_chat->composer()->setDraft(draft);
    m_chat->attach(pending);
    // The new chat has heard no activeChanged, so it is told of the open file now.
    focusChat();
    connect(m_chat, &ChatView::closed, m_state, [this] { m_state->setChatOpen(false); });
    connect(m_chat, &ChatView::opened, m_state, &DeskState::open);
    // The chat pane's left border.
    auto *border = new QWidget(m_chat);
    border->setAutoFillBackground(true);
    QPalette borderPalette = border->palette();
    borderPalette.setColor(QPalette::Window, m_styles.colors[Token::line]);
    border->setPalette(borderPalette);
    // The greatest height Qt allows, cut off by the chat pane, spares the strip from following its
    // resizes.
    border->setGeometry(0, 0, m_styles.line, QWIDGETSIZE_MAX);
    m_explorerHandle = new DeskHandle([this] { return m_state->explorerWidth(); },
                                      [this](qreal width) { m_state->setExplorerWidth(width); }, DeskState::explorerMin,
                                      DeskState::explorerMax, 1, m_body);
    // The sign is -1 as the chat lies to the right of its handle: moving the pointer left widens
    // it, while the explorer widens to the right.
    m_chatHandle = new DeskHandle([this] { return m_state->chatWidth(); },
                                  [this](qreal width) { m_state->setChatWidth(width); }, DeskState::chatMin,
                                  DeskState::chatMax, -1, m_body);
    // Installed only now, as placePanes() checks m_body alone and uses the explorer, editor, chat
    // and handles unchecked.
    m_body->installEventFilter(this);
    placePanes();
    m_content->show();
    if (focusInExplorer && focus)
        focus->setFocus(Qt::OtherFocusReason);
}

bool DeskProject::focusNextPrevChild(bool next)
{
    // Tab goes region by region, as the desk reads: top bar, explorer, tabs, the open
    // tab's content, chat, status bar; sheets and the palette keep their own order.
    QList<QWidget *> regions{m_topBar, m_explorer, m_editor ? m_editor->tabStrip() : nullptr, m_editor};
    regions += m_chat ? m_chat->tabRegions() : QList<QWidget *>();
    regions.append(m_statusBar);
    return focusByRegion(regions, next) || QWidget::focusNextPrevChild(next);
}

// Home and the views clear the chat's file with nullopt, so it doesn't keep the last one.
void DeskProject::focusChat()
{
    if (!m_chat)
        return;
    const ProjectPick &active = m_state->active();
    m_chat->setFocusFile(active.kind() == ProjectPick::Kind::file ? std::optional<QString>(active.text())
                                                                  : std::nullopt);
}

// With a body 1200 wide, an explorer of 240 and a chat of 320, the chat starts at 880 and the
// editor takes 240 to 880, 640 wide. A handle 8 wide sits across its border, for the explorer at
// 236. The explorer hides when its fitted width is 0, the chat when the state says it is closed.
void DeskProject::placePanes()
{
    if (!m_body)
        return;
    const int height = m_body->height();
    const PaneWidths widths = m_state->fitted(m_body->width());
    const int explorer = qRound(widths.explorer);
    const int chat = qRound(widths.chat);
    const int half = m_styles.handleWidth / 2;

    m_explorer->setVisible(explorer > 0);
    m_explorerHandle->setVisible(explorer > 0);
    m_explorer->setGeometry(0, 0, explorer, height);
    m_explorerHandle->setGeometry(explorer - half, 0, m_styles.handleWidth, height);

    const bool chatShown = m_state->chatOpen();
    m_chat->setVisible(chatShown);
    m_chatHandle->setVisible(chatShown);
    const int chatLeft = m_body->width() - chat;
    m_chat->setGeometry(chatLeft, 0, chat, height);
    m_chatHandle->setGeometry(chatLeft - half, 0, m_styles.handleWidth, height);

    // max() keeps the width from going negative when both panes together are wider than the body.
    m_editor->setGeometry(explorer, 0, std::max(0, chatLeft - explorer), height);
    // The handles overlap the panes by half their width, so they must lie on top to get the
    // pointer there.
    m_explorerHandle->raise();
    m_chatHandle->raise();
    m_body->update();
}

bool DeskProject::eventFilter(QObject *watched, QEvent *event)
{
    // The panes are placed by hand inside the body, whenever the body changes size.
    if (watched == m_body && event->type() == QEvent::Resize)
        placePanes();
    return QWidget::eventFilter(watched, event);
}

void DeskProject::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.colors[Token::bg]);
}

void DeskProject::showPalette(bool open)
{
    if (!open) {
        if (m_palette)
            m_palette->close();
        return;
    }
    if (m_palette)
        return;
    // The callback holds a guarded pointer, so a call after the state is gone does nothing.
    QPointer<DeskState> state(m_state);
    m_palette = new Palette(
        *m_model, m_state->commands(),
        [state](const QString &fileId) {
            if (state)
                state->open(fileId);
        },
        m_styles, this);
    m_palette->setAttribute(Qt::WA_DeleteOnClose);
    // A palette closed by the user, with Escape for instance, reports back here, so the state
    // doesn't go on saying it is open.
    connect(m_palette, &QDialog::finished, this, [this] { m_state->setPalette(false); });
    m_palette->open();
}

ConnectorsSheet *DeskProject::connectorsSheet() const
{
    return m_connectorsSheet;
}

void DeskProject::showConnectors(bool open)
{
    if (!open) {
        if (m_connectorsSheet)
            m_connectorsSheet->close();
        return;
    }
    if (m_connectorsSheet)
        return;
    QPointer<DeskState> state(m_state);
    m_connectorsSheet = new ConnectorsSheet(m_theme.styles(), *m_model, m_model->connectors(), m_account,
                                            [state] {
                                                if (state)
                                                    state->setChatOpen(true);
                                            },
                                            this);
    m_connectorsSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_connectorsSheet, &QDialog::finished, this, [this] { m_state->setConnectorsOpen(false); });
    m_connectorsSheet->open();
}

void DeskProject::showAlert()
{
    const std::optional<DeskAlert> alert = m_state->alert();
    // One sheet at a time: an alert raised while one is open waits in the state.
    if (!alert || m_alertBox)
        return;
    m_alertBox = new AlertSheet(m_theme.styles(), alert->title, alert->message, this);
    m_alertBox->setAttribute(Qt::WA_DeleteOnClose);
    // m_alertBox is cleared before dismissAlert(), because the next alertChanged leads back into
    // showAlert(), which gives up while a box is set.
    connect(m_alertBox, &QDialog::finished, this, [this] {
        m_alertBox = nullptr;
        // Dismissing one alert brings the next waiting one.
        m_state->dismissAlert();
    });
    m_alertBox->open();
}
