/*
 * Draws one connector as a row and runs the actions started from it. The whole look is derived
 * from a copy of the connector plus the row's own state (running action, confirmation, note), and
 * a change to any of these is shown by building the content anew, not by patching widgets. The
 * sign-in, check and removal actions mark themselves as running, wait for the backend, then finish
 * with a note that the next build shows. Turning background sync on or off skips the running mark,
 * and a sync is only handed to the chat. Hovering just repaints the background.
 */
#include "views/connectors/connected_row.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/connectors/project_connectors.h"
#include "core/edits/chat_edits.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/connectors/connector_controls.h"
#include "views/connectors/connector_state.h"
#include "views/connectors/connector_style.h"
#include "views/connectors/tight_label.h"
#include "views/connectors/tool_tile.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using Color::Token;

// The style and the account are kept as references, so both must outlive the row. The connectors
// and the model are held through QPointer, which turns null when they are destroyed, and the
// connector itself is copied.
ConnectedRow::ConnectedRow(const ConnectorStyle &style, const Connector &c, bool manage, ProjectConnectors &connectors,
                           ProjectModel &model, const Account &account, QString returnTo, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_c(c)
    , m_manage(manage)
    , m_connectors(&connectors)
    , m_model(&model)
    , m_account(account)
    , m_returnTo(std::move(returnTo))
{
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(0);
    // Comes last because the build adds its content to the layout set up above.
    rebuild();
}

// An equal connector returns early, because a rebuild replaces the buttons and would close a menu
// that is open on one of them. A rebuild for a changed connector keeps the running action, the
// confirmation and the note.
void ConnectedRow::setConnector(const Connector &c)
{
    if (c == m_c)
        return;
    m_c = c;
    rebuild();
}

// Changes only the stored values; the caller must rebuild afterwards for the note to appear.
void ConnectedRow::setNote(const QString &note, bool error)
{
    m_note = note;
    m_noteIsError = error;
}

// The busy name must be set before the rebuild, since the buttons take their spinner and enabled
// state from it as they are made. The name has to match the one compared in buildActions:
// "reconnect", "check" or "remove". A note from an earlier action stays visible meanwhile.
void ConnectedRow::begin(const QString &action)
{
    m_busy = action;
    rebuild();
}

// Without a new note the earlier one is kept, not cleared. Everything is updated before the single
// rebuild, so the controls come back enabled together with the outcome.
void ConnectedRow::finish(const std::optional<QString> &note, bool error)
{
    if (note)
        setNote(*note, error);
    m_busy.reset();
    rebuild();
}

void ConnectedRow::rebuild()
{
    // Later: the click that asked for this may come from a button of the old content.
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden now to keep it from
        // showing or taking space in the layout beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    // Every widget of the build hangs below this one, so deleting it later removes the buttons,
    // the menu and the labels together.
    m_content = new QWidget(this);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto *main = new QHBoxLayout;
    main->setSpacing(12);
    main->addWidget(new ToolTile(m_c.brand(), 32, m_content), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Name and subtitle keep to one line, cut with "…" to the row's width.
    auto *name = new ElidingLabel(m_c.name, m_content);
    dressLabel(name, m_style.rowTitle, m_style.colors[Token::ink]);
    name->setObjectName(QStringLiteral("name"));
    texts->addWidget(name);

    auto *subtitle = new QHBoxLayout;
    subtitle->setSpacing(0);
    const QFont font = m_style.detail;
    // Worked out against the time of this build, so the line stays as it is until the next
    // rebuild.
    const StateLine state = ConnectorTexts::state(m_c, QDateTime::currentDateTimeUtc());
    QWidget *stateView = nullptr;
    if (state.spinner) {
        stateView = new QWidget(m_content);
        auto *spinning = new QHBoxLayout(stateView);
        spinning->setContentsMargins(0, 0, 0, 0);
        spinning->setSpacing(4);
        spinning->addWidget(new Spinner(m_style.mutedSpinner, 10, stateView));
        spinning->addWidget(wrappedLabel(state.text, font, m_style.colors[state.titleColor], stateView));
    } else {
        const QColor title = m_style.colors[state.titleColor];
        // A state that names no icon colour gets the ink colour.
        stateView = new TightLabel(state.symbol, state.text, font, title,
                                   state.iconColor ? m_style.colors[*state.iconColor] : m_style.colors[Token::ink], m_content);
    }
    stateView->setObjectName(QStringLiteral("state"));
    stateView->setToolTip(plainToolTip(state.toolTip));
    subtitle->addWidget(stateView);
    auto *rest = new ElidingLabel(ConnectorTexts::subtitle(m_c, m_account.people()), m_content);
    dressLabel(rest, font, m_style.colors[Token::muted]);
    rest->setObjectName(QStringLiteral("subtitle"));
    // The stretch gives this label the width left over by the state, and it is the part that gets
    // cut when the row is narrow.
    subtitle->addWidget(rest, 1);
    texts->addLayout(subtitle);
    main->addLayout(texts, 1);
    main->addSpacing(8);
    if (m_manage)
        buildActions(main);
    stack->addLayout(main);

    if (m_note) {
        QLabel *note = wrappedLabel(*m_note, font, m_style.colors[m_noteIsError ? Token::stRed : Token::text2],
                                               m_content);
        note->setObjectName(QStringLiteral("note"));
        // 44 is the 32 pixel tile plus the 12 pixel spacing, so the note starts under the name.
        note->setContentsMargins(44, 0, 0, 0);
        stack->addWidget(note);
    }
    layout()->addWidget(m_content);
    // A child created after its parent became visible starts out hidden.
    m_content->show();
}

// Fills the right end of the row with two controls: sign-in or the menu, then the removal cross or
// its confirmation. It reads the busy name and the confirmation flag, so it holds only for the
// state at the time of the build.
void ConnectedRow::buildActions(QHBoxLayout *layout)
{
    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    const bool oauthOrApp = m_c.auth == QLatin1String("oauth") || m_c.auth == QLatin1String("app");
    const bool connected = m_c.status == QLatin1String("connected");
    const bool app = m_c.auth == QLatin1String("app");
    const QColor muted = m_style.colors[Token::muted];
    // Sign-in replaces the menu while an "oauth" or "app" connector isn't connected, and also for
    // a connected "app" that reports an error. A connected "oauth" one with an error keeps the
    // menu, and other kinds of auth get the menu whatever their status.
    if (oauthOrApp && (!connected || (app && m_c.error))) {
        auto *signIn = new PushButton(m_style.lime, m_c.provider == QLatin1String("github") ? QStringLiteral("Install")
                                                                                             : QStringLiteral("Sign in"),
                                      m_content);
        signIn->setObjectName(QStringLiteral("signIn"));
        signIn->setIcon(Icon::symbol(QStringLiteral("arrow.up.right"), m_style.colors[Token::onBrand], 10));
        signIn->setIconSize(QSize(10, 10));
        signIn->setBusy(m_busy == QLatin1String("reconnect"));
        signIn->setEnabled(!m_busy);
        connect(signIn, &QAbstractButton::clicked, this, [this] { reconnect(); });
        actions->addWidget(signIn);
    } else {
        auto *more = new QToolButton(m_content);
        more->setObjectName(QStringLiteral("more"));
        more->setAutoRaise(true);
        more->setFixedSize(28, 28);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        more->setIcon(Icon::symbol(QStringLiteral("ellipsis"), muted, 13));
        more->setAccessibleName(tr("More for %1").arg(m_c.name));
        more->setEnabled(!m_busy);
        // Owned by the button, so it goes away with the content it was built for.
        auto *menu = new QMenu(more);
        // An "app" connector gets no sync entries, and neither does one that isn't connected; for
        // those the check is the only entry.
        if (connected && !app) {
            QAction *syncNow = menu->addAction(Icon::symbol(QStringLiteral("arrow.clockwise"), m_style.colors[Token::ink], 14),
                                               m_c.syncedAt ? tr("Sync now") : tr("Bring in what's there"));
            syncNow->setEnabled(m_c.syncStatus != QLatin1String("syncing"));
            connect(syncNow, &QAction::triggered, this, &ConnectedRow::sync);
            // Background sync can be switched only after a first sync. Until then the entry above
            // offers to bring things in.
            if (m_c.syncedAt) {
                QAction *background = menu->addAction(
                    Icon::symbol(m_c.syncEnabled ? QStringLiteral("pause") : QStringLiteral("play"), m_style.colors[Token::ink], 14),
                    m_c.syncEnabled ? tr("Stop syncing in the background") : tr("Keep in sync in the background"));
                connect(background, &QAction::triggered, this, [this] { switchSync(); });
            }
        }
        QAction *checkIt = menu->addAction(Icon::symbol(QStringLiteral("checkmark"), m_style.colors[Token::ink], 14),
                                           tr("Check the connection"));
        connect(checkIt, &QAction::triggered, this, [this] { check(); });
        more->setMenu(menu);
        // The check is started from a menu that has closed by now, so its progress shows on the
        // button: a 12 pixel spinner at (28 - 12) / 2 = 8 from the left and top, in place of the
        // icon.
        if (m_busy == QLatin1String("check")) {
            auto *spinner = new Spinner(m_style.mutedSpinner, 12, more);
            spinner->move((28 - 12) / 2, (28 - 12) / 2);
            more->setIcon({});
        }
        actions->addWidget(more);
    }

    if (!m_confirm) {
        auto *remove = new QToolButton(m_content);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setAutoRaise(true);
        remove->setFixedSize(28, 28);
        remove->setIcon(Icon::symbol(QStringLiteral("xmark"), muted, 11));
        remove->setAccessibleName(tr("Remove %1").arg(m_c.name));
        // The first click only swaps the cross for the confirmation button; nothing is removed
        // until that one is clicked.
        connect(remove, &QAbstractButton::clicked, this, [this] {
            m_confirm = true;
            rebuild();
        });
        actions->addWidget(remove);
    } else {
        auto *confirm = new PushButton(m_style.remove, tr("Remove for everyone"), m_content);
        confirm->setObjectName(QStringLiteral("confirmRemove"));
        confirm->setBusy(m_busy == QLatin1String("remove"));
        confirm->setEnabled(!m_busy);
        connect(confirm, &QAbstractButton::clicked, this, [this] { remove(); });
        actions->addWidget(confirm);
    }
    layout->addLayout(actions);
}

// Asks for a sign-in address and opens it in the browser. The action ends there, without waiting
// for the sign-in, so the row turns connected only when setConnector brings the new status.
QCoro::Task<> ConnectedRow::reconnect()
{
    // The row can be destroyed while the coroutine waits, so it is checked again before any member
    // is touched.
    QPointer<ConnectedRow> self(this);
    QPointer<ProjectConnectors> connectors = m_connectors;
    // A copy, because setConnector may replace m_c during the wait; the request and the note then
    // speak of the same connector.
    const Connector c = m_c;
    begin(QStringLiteral("reconnect"));
    QString note;
    bool error = false;
    try {
        if (!connectors)
            co_return;
        const QUrl address = co_await connectors->reconnect(c, m_returnTo);
        ConnectorControls::openWebAddress(address);
        note = c.provider == QLatin1String("github")
            ? tr("Finish installing in your browser. This turns connected by itself.")
            : tr("Finish signing in in your browser. This turns connected by itself.");
    } catch (const std::exception &failure) {
        note = tr("Couldn't start the sign-in: %1").arg(errorMessage(failure));
        error = true;
    }
    if (self)
        finish(note, error);
}

// Has two ways to fail, both ending in a red note: the check answers that the connector isn't
// working, or the request itself throws. A good answer without a tool count is reported as 0
// tools.
QCoro::Task<> ConnectedRow::check()
{
    QPointer<ConnectedRow> self(this);
    QPointer<ProjectConnectors> connectors = m_connectors;
    const Connector c = m_c;
    begin(QStringLiteral("check"));
    QString note;
    bool error = false;
    try {
        if (!connectors)
            co_return;
        const ProjectConnectors::Checked checked = co_await connectors->check(c);
        if (checked.ok) {
            note = tr("%1 works. %2 tools available.").arg(c.name).arg(checked.tools.value_or(0));
        } else {
            note = tr("%1 isn't working: %2").arg(c.name, checked.error.value_or(QString()));
            error = true;
        }
    } catch (const std::exception &failure) {
        note = tr("Couldn't check it: %1").arg(errorMessage(failure));
        error = true;
    }
    if (self)
        finish(note, error);
}

// Runs from the confirmation button. Success adds no note, while a failure leaves its reason in
// red.
QCoro::Task<> ConnectedRow::remove()
{
    QPointer<ConnectedRow> self(this);
    QPointer<ProjectConnectors> connectors = m_connectors;
    const Connector c = m_c;
    begin(QStringLiteral("remove"));
    std::optional<QString> failure;
    try {
        if (!connectors)
            co_return;
        co_await connectors->remove(c);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    // Cleared before finish, whose rebuild then shows the cross again; after a failure, removing
    // takes two clicks once more.
    m_confirm = false;
    if (failure)
        finish(tr("Couldn't remove it: %1").arg(*failure), true);
    else
        finish(std::nullopt, false);
}

// Starts no running action and waits for nothing: the request goes to the chat and the note says
// only that it was asked. A connector never synced gets the wording that looks for what belongs to
// the project, a synced one asks only for changes since the last time.
void ConnectedRow::sync()
{
    const bool first = !m_c.syncedAt;
    const QString message = first
        ? tr("Look at what's in %1 and bring in what belongs to this project. If it isn't clear what belongs here, ask me first.")
              .arg(m_c.name)
        : tr("Sync with %1 now: bring in what changed since the last sync and tell me briefly what's new.").arg(m_c.name);
    const QString shown = first ? tr("Bring in what's in %1").arg(m_c.name) : tr("Sync with %1").arg(m_c.name);
    if (m_model)
        ProjectEdits::of(*m_model).chat().ask(message, std::nullopt, shown, QStringLiteral("chat"));
    setNote(tr("Asked Vantoly. It answers in the chat."), false);
    rebuild();
}

// Asks for the opposite of the setting held when it starts. The controls stay enabled meanwhile,
// and success changes nothing here: the menu entry flips when setConnector brings the new setting.
// Only a failure leaves a note.
QCoro::Task<> ConnectedRow::switchSync()
{
    QPointer<ConnectedRow> self(this);
    QPointer<ProjectConnectors> connectors = m_connectors;
    const Connector c = m_c;
    std::optional<QString> failure;
    try {
        if (!connectors)
            co_return;
        co_await connectors->setSync(c, !c.syncEnabled);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self || !failure)
        co_return;
    setNote(*failure, true);
    rebuild();
}

void ConnectedRow::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void ConnectedRow::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

// The row paints before its children, so the rounded half-strength hover colour lies behind the
// texts and buttons.
void ConnectedRow::paintEvent(QPaintEvent *)
{
    if (!m_hover)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::faded(m_style.colors[Token::hover], 0.5));
    painter.drawRoundedRect(rect(), 8, 8);
}
