/*
 * Shows a project's connections in a dialog, with the team's and the user's own in separate blocks
 * and panels to add more. The constructor builds the fixed parts once; refresh() runs at its end
 * and after each change of the list or its error, and fills in rows, notes and panel states. Rows
 * live in m_rows by connection id and are reused between refreshes, so each keeps its own state.
 * What the user may do is read from the project's members when the sheet is built.
 */
#include "views/connectors/connectors_sheet.h"

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/backend.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "views/connectors/add_connector.h"
#include "views/connectors/connected_row.h"
#include "views/connectors/connector_controls.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/steady_scroll_area.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using Color::Token;

namespace {

QWidget *separator(const ConnectorStyle &style, QWidget *parent)
{
    return new Rule({style.colors[Token::line]}, parent);
}

//! A block's sentence in place of rows.
QLabel *note(const ConnectorStyle &style, QWidget *parent)
{
    // Starts empty; refresh() sets the sentence according to how far the list has loaded.
    QLabel *label = wrappedLabel({}, style.intro, style.colors[Token::muted], parent);
    label->setContentsMargins(8, 10, 8, 10);
    return label;
}

} // namespace

// The rights and the return path are worked out here once. A role that changes while the sheet is
// open takes effect the next time one is built.
ConnectorsSheet::ConnectorsSheet(const Styles &styles, ProjectModel &model, ProjectConnectors &connectors,
                                 const Account &account, std::function<void()> openChat, QWidget *parent)
    : QDialog(parent)
    , m_style(ConnectorStyle::build(styles))
    , m_model(model)
    , m_connectors(&connectors)
    , m_account(account)
    , m_openChat(std::move(openChat))
    , m_manage(manages(model.project(), model.meId()))
    , m_returnTo(returnTo(model.project(), account.workspace(model.project())))
{
    setWindowTitle(tr("Connectors"));
    setFixedWidth(sheetWidth);
    setMinimumHeight(420);
    setMaximumHeight(780);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_style.colors[Token::panel]);
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 20, 20, 16);
    headerLayout->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *plug = new QLabel(header);
    plug->setPixmap(Icon::symbol(QStringLiteral("powerplug"), m_style.colors[Token::ink], 16).pixmap(16, 16));
    titleRow->addWidget(plug);
    titleRow->addWidget(wrappedLabel(tr("Connectors"), m_style.title, m_style.colors[Token::ink], header), 1);
    headerLayout->addLayout(titleRow);
    headerLayout->addWidget(wrappedLabel(
        tr("Connect the tools your team already uses. Vantoly brings in what matters to %1 (issues, docs, the sprint) and "
           "keeps it current in the background, and works in them when someone asks, within each person's roles.")
            .arg(model.project().name),
        m_style.intro, m_style.colors[Token::text2], header));
    layout->addWidget(header);
    layout->addWidget(separator(m_style, this));

    // A card replaced under the focus leaves the sheet where it is.
    auto *scroll = new SteadyScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(true);
    // The scrolled body fills its own background, so it needs the same panel colour as the dialog
    // around it.
    body->setPalette(palette);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto *team = new QWidget(body);
    team->setObjectName(QStringLiteral("team"));
    m_team = new QVBoxLayout(team);
    m_team->setContentsMargins(12, 12, 12, 12);
    m_team->setSpacing(4);
    m_teamNote = note(m_style, team);
    // The note takes index 0 of the team's layout, and refresh() puts the rows in from index 1.
    // Another widget added above them would need that start raised.
    m_team->addWidget(m_teamNote);
    content->addWidget(team);

    m_personalBlock = new QWidget(body);
    m_personalBlock->setObjectName(QStringLiteral("personal"));
    auto *personalOuter = new QVBoxLayout(m_personalBlock);
    personalOuter->setContentsMargins(0, 0, 0, 0);
    personalOuter->setSpacing(0);
    // The line belongs to the block, so hiding the block when the user has no connections takes
    // line and caption away together.
    personalOuter->addWidget(separator(m_style, m_personalBlock));
    auto *personal = new QWidget(m_personalBlock);
    m_personal = new QVBoxLayout(personal);
    m_personal->setContentsMargins(12, 12, 12, 12);
    m_personal->setSpacing(4);
    QLabel *caption = wrappedLabel(tr("Just for you"), m_style.caption, m_style.colors[Token::muted], personal);
    caption->setContentsMargins(8, 0, 8, 4);
    // The caption holds index 0 here, as the note does in the team's layout, so the rows start at
    // 1 in both.
    m_personal->addWidget(caption);
    personalOuter->addWidget(personal);
    content->addWidget(m_personalBlock);
    content->addWidget(separator(m_style, body));

    // Only managers get the team's panel; others read who can connect tools. Later uses of
    // m_teamPanel test it for null.
    if (m_manage) {
        m_teamPanel = new AddConnector(m_style, connectors, m_returnTo, false, body);
        content->addWidget(m_teamPanel);
    } else {
        // The padding is a holder's: a label is a frame, and a frame rewrites its contents
        // margins when it is polished.
        auto *holder = new QWidget(body);
        auto *padded = new QVBoxLayout(holder);
        padded->setContentsMargins(20, 16, 20, 16);
        QLabel *who = wrappedLabel(tr("Project admins and the PM connect tools for the team."), m_style.note,
                                   m_style.colors[Token::muted], holder);
        who->setObjectName(QStringLiteral("managers"));
        padded->addWidget(who);
        content->addWidget(holder);
    }
    // Independent of the right to manage: a member who can edit may add connections of their own
    // while the team's panel is missing.
    if (mayAddOwn(model.project(), model.meId())) {
        content->addWidget(separator(m_style, body));
        m_personalPanel = new AddConnector(m_style, connectors, m_returnTo, true, body);
        content->addWidget(m_personalPanel);
    }
    content->addWidget(separator(m_style, body));

    // The footer's link is built from escaped text, so nothing in it reads as markup.
    const QUrl guides = Backend::withPath(Backend::site(), QStringLiteral("guides/connectors"));
    const QString footerText =
        tr("What's synced shows up as it is in the tool. Changes approved here go back to it; anything else Vantoly does "
           "there happens only when someone asks, and client stakeholders can only read. Sign-ins are stored encrypted "
           "and never leave Vantoly's servers. ");
    // The link takes the text's colour, told apart by its underline only.
    auto *footer = new QLabel(footerText.toHtmlEscaped() + QStringLiteral("<a href=\"")
                                  + guides.toString(QUrl::FullyEncoded).toHtmlEscaped()
                                  + QStringLiteral("\" style=\"color:%1; text-decoration:underline\">")
                                        .arg(m_style.colors[Token::muted].name())
                                  + tr("All connector guides").toHtmlEscaped() + QStringLiteral("</a>"),
                              body);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setTextFormat(Qt::RichText);
    footer->setWordWrap(true);
    footer->setFont(m_style.detail);
    QPalette footerPalette = footer->palette();
    footerPalette.setColor(QPalette::WindowText, m_style.colors[Token::muted]);
    footerPalette.setColor(QPalette::Link, m_style.colors[Token::muted]);
    footer->setPalette(footerPalette);
    footer->setContentsMargins(20, 14, 20, 14);
    // The label reports the click instead of opening the link itself, so the address passes the
    // same http and https check as the other links.
    connect(footer, &QLabel::linkActivated, this, [](const QString &link) { ConnectorControls::openWebAddress(QUrl(link)); });
    content->addWidget(footer);
    content->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    layout->addWidget(separator(m_style, this));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 12);
    bar->addStretch(1);
    auto *done = new PushButton(m_style.quiet, tr("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(done);
    layout->addLayout(bar);

    // Made in either panel without a browser sign-in: the sheet closes, then the chat shows.
    for (AddConnector *panel : {m_teamPanel, m_personalPanel}) {
        if (!panel)
            continue;
        connect(panel, &AddConnector::connected, this, [this] {
            // Copied before accept(), because closing may lead to the sheet's end, and the call
            // after it must not depend on a member.
            const std::function<void()> openChat = m_openChat;
            accept();
            if (openChat)
                openChat();
        });
    }
    connect(&connectors, &ProjectConnectors::listChanged, this, &ConnectorsSheet::refresh);
    connect(&connectors, &ProjectConnectors::errorChanged, this, &ConnectorsSheet::refresh);
    // The signals tell of changes only, so a list loaded before the sheet was built has to be
    // picked up here.
    refresh();
}

// Being a project admin or having the PM role is enough. Someone who isn't a member of the project
// can't manage.
bool ConnectorsSheet::manages(const Project &project, const QString &meId)
{
    const std::optional<Member> member = project.member(meId);
    return member && (member->admin || member->roles.contains(Role::pm));
}

// Someone who isn't a member is judged by an empty list of roles, so canEdit() decides that case
// as well.
bool ConnectorsSheet::mayAddOwn(const Project &project, const QString &meId)
{
    const std::optional<Member> member = project.member(meId);
    return canEdit(member ? member->roles : QList<Role>());
}

// Workspace "acme" and project "shop" give "/p/acme/shop", a path without a host.
QString ConnectorsSheet::returnTo(const Project &project, const std::optional<Workspace> &workspace)
{
    return QStringLiteral("/p/") + (workspace ? workspace->slug : QString()) + u'/' + project.slug;
}

// Maps each provider to one status for the add panels. The first connection in the list wins:
// "connected" followed by "pending" for the same provider gives "connected".
QHash<QString, QString> ConnectorsSheet::added(const QList<Connector> &connections)
{
    QHash<QString, QString> result;
    for (const Connector &c : connections) {
        if (!result.contains(c.provider))
            result.insert(c.provider, c.status);
    }
    return result;
}

std::optional<QString> ConnectorsSheet::teamNote() const
{
    // isHidden() tells whether the note itself was hidden, so the answer is right even before the
    // sheet is on screen, when isVisible() would be false for every child.
    if (m_teamNote->isHidden())
        return std::nullopt;
    return m_teamNote->text();
}

// Read from the layout rather than from m_rows, as a hash has no order and also holds the personal
// rows. The cast skips the note, which isn't a ConnectedRow.
QList<ConnectedRow *> ConnectorsSheet::teamRows() const
{
    QList<ConnectedRow *> rows;
    for (int i = 0; i < m_team->count(); ++i) {
        if (auto *row = qobject_cast<ConnectedRow *>(m_team->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

QList<ConnectedRow *> ConnectorsSheet::personalRows() const
{
    QList<ConnectedRow *> rows;
    for (int i = 0; i < m_personal->count(); ++i) {
        if (auto *row = qobject_cast<ConnectedRow *>(m_personal->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void ConnectorsSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starts the connectors only when they are the model's own; a set handed in from elsewhere is
    // left as it is. Since this runs on each show, start() may be called more than once for one
    // sheet.
    if (m_connectors == &m_model.connectors())
        m_connectors->start();
}

ConnectedRow *ConnectorsSheet::rowFor(const Connector &c, bool manage)
{
    // A reference into the hash: an unknown id inserts a null entry, and the assignment below
    // stores the new row in it. A known row only gets the new data, which keeps its widget and
    // state.
    ConnectedRow *&row = m_rows[c.id];
    if (!row)
        row = new ConnectedRow(m_style, c, manage, *m_connectors, m_model, m_account, m_returnTo, this);
    else
        row->setConnector(c);
    return row;
}

// Brings the sheet in line with the list: sort the connections, set the note, place the rows, drop
// those no longer listed, then update the panels. It can run at any time and as often as needed.
void ConnectorsSheet::refresh()
{
    if (!m_connectors)
        return;
    const std::optional<QList<Connector>> &list = m_connectors->list();
    QList<Connector> team, own;
    // A connection without an owner belongs to the team. One owned by somebody else goes into
    // neither list and isn't shown.
    for (const Connector &c : list.value_or(QList<Connector>())) {
        if (!c.ownerId)
            team.append(c);
        else if (*c.ownerId == m_model.meId())
            own.append(c);
    }
    // No list differs from an empty one: before the first result the note shows the error or
    // "Loading…", and only a loaded list without team connections says that nothing is connected.
    if (!list) {
        m_teamNote->setText(m_connectors->error().value_or(tr("Loading\u2026")));
        m_teamNote->show();
    } else {
        m_teamNote->setText(tr("Nothing connected for the team yet."));
        m_teamNote->setVisible(team.isEmpty());
    }

    // Rows are kept by connection id, with their own state, and put in list order.
    QHash<QString, ConnectedRow *> kept;
    const auto place = [&](QVBoxLayout *block, const QList<Connector> &connections, bool manage, int first) {
        int index = first;
        for (const Connector &c : connections) {
            ConnectedRow *row = rowFor(c, manage);
            // Inserting a row that is already in the layout moves it. Rows are placed from the
            // front, so a move doesn't disturb those already set: with A, B shown and B, A listed,
            // B goes to index 1 and A follows at 2.
            block->insertWidget(index++, row);
            row->show();
            kept.insert(c.id, row);
        }
    };
    // The user may always manage their own connections, hence true for the second block, while the
    // team's rows follow the right worked out at the start.
    place(m_team, team, m_manage, 1);
    place(m_personal, own, true, 1);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once, so the row is gone from view before it is deleted. The deletion waits
        // for the event loop, because this refresh may have been set off by an action in that very
        // row.
        it.value()->hide();
        it.value()->deleteLater();
        // erase() returns the next entry; advancing the old iterator after the removal would be
        // invalid.
        it = m_rows.erase(it);
    }
    m_personalBlock->setVisible(!own.isEmpty());
    // Each panel learns only of its own block's connections, so a tool the team has connected
    // isn't marked as added in the personal panel.
    if (m_teamPanel)
        m_teamPanel->setAdded(added(team));
    if (m_personalPanel)
        m_personalPanel->setAdded(added(own));
}
