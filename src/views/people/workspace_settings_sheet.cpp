/*
 * Shows and edits one workspace in a dialog whose logo, domain, people and invitation sections are
 * rebuilt from current data rather than adjusted in place. The account's signals lead to
 * refresh(), which reads the workspace and the viewer's admin right once and passes them to the
 * rebuild methods. Edits go through change() and show up when the account signals its new state.
 * Open invitations differ: they are held in m_invites, loaded by loadInvites() and removed there
 * as soon as one is cancelled. Pointers to rebuilt buttons and menus hold good only until the next
 * rebuild.
 */
#include "views/people/workspace_settings_sheet.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/account/people_images.h"
#include "core/backend/storage_addresses.h"
#include "core/backend/writes.h"
#include "core/text/texts_p.h"
#include "views/controls/avatar.h"
#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/controls/switch_button.h"
#include "views/controls/workspace_tile.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_input.h"
#include "views/people/domain_row.h"
#include "views/people/emptied_p.h"
#include "views/people/invite_form.h"
#include "views/people/logo_row.h"
#include "views/people/people_run.h"
#include "views/people/row_menu.h"
#include "views/people/share_link.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QMenu>

using Color::Token;

namespace {

//! The members' rows of \a workspace as the account holds them.
QList<WorkspaceMember> membersOf(const Account &account, const QString &workspaceId)
{
    QList<WorkspaceMember> result;
    for (const WorkspaceMember &row : account.workspaceMembers()) {
        if (row.workspace_id == workspaceId)
            result.append(row);
    }
    return result;
}

// Takes the id, the sheet and the callback by value because the coroutine may go on after its
// caller has returned; client is a reference and must live until the load ends. The sheet is
// checked after the wait, so done, which captures the bare sheet pointer, isn't called for a
// deleted one.
QCoro::Task<> loadInvitesInto(Hosted::Client &client, QString workspaceId, QPointer<WorkspaceSettingsSheet> sheet,
                              std::function<void(const QList<People::PendingInvite> &)> done)
{
    QList<People::PendingInvite> invites;
    try {
        invites = co_await People::pendingInvites(client, workspaceId);
    } catch (const std::exception &) {
        // A failed load counts as having no invitations: done still runs, with an empty list that
        // replaces the earlier one.
        invites.clear();
    }
    if (sheet)
        done(invites);
}

} // namespace

// Builds the fixed frame once; the holders for logo, domain, people and invitations stay, and
// refresh() fills them anew each time. The first refresh() therefore has to come after all of them
// are created and placed. The invitations follow later, when loadInvites() has its answer.
WorkspaceSettingsSheet::WorkspaceSettingsSheet(const Styles &styles, Account &account, ImageCache *images,
                                               const Workspace &workspace, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_removeLink(textLinkStyle(styles.colors, 13, Token::muted))
    , m_account(account)
    , m_images(images)
    , m_workspace(workspace)
    , m_picker(pickPictureWithDialog)
    , m_sheet(new Sheet(styles.sheet, tr("Workspace settings"), QString(), sheetWidth))
    , m_logo(new QWidget)
    , m_name(new TextInput(styles.input))
    , m_save(new PushButton(styles.lime, tr("Save")))
    , m_domainSlot(new QWidget)
    , m_people(new QWidget)
    , m_invitesBox(new QWidget)
    , m_failure(plainLabel(QString()))
    , m_invitePeople(new PushButton(styles.lime, tr("Invite people")))
    , m_done(new PushButton(styles.quiet, tr("Done")))
{
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    m_sheet->addContent(m_logo);
    auto *nameRow = new QWidget;
    auto *nameLine = new QHBoxLayout(nameRow);
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(8);
    nameLine->addWidget(m_name, 1);
    nameLine->addWidget(m_save);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Name"), std::nullopt, nameRow));
    emptied(m_domainSlot, 0);
    m_sheet->addContent(m_domainSlot);
    m_sheet->addContent(m_people);
    m_sheet->addContent(m_invitesBox);
    m_failure->setWordWrap(true);
    dressLabel(m_failure, Fonts::system(12.5), styles.colors[Token::stRed]);
    m_failure->hide();
    m_sheet->addContent(m_failure);

    m_invitePeople->setIcon(Icon::symbol(QStringLiteral("person.badge.plus"), styles.colors[Token::onBrand], 14));
    m_invitePeople->setIconSize(QSize(14, 14));
    m_sheet->setLeading(m_invitePeople);
    m_sheet->addAction(m_done);

    // The text is set only here. refresh() leaves it alone, so a half-typed name survives a reload
    // of the account.
    m_name->setText(current().name);
    connect(m_name, &QLineEdit::returnPressed, this, &WorkspaceSettingsSheet::rename);
    connect(m_name, &QLineEdit::textChanged, this, &WorkspaceSettingsSheet::refreshSave);
    connect(m_save, &QAbstractButton::clicked, this, &WorkspaceSettingsSheet::rename);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_invitePeople, &QAbstractButton::clicked, this, &WorkspaceSettingsSheet::openInviteForm);
    // Workspaces, memberships and people's details are announced separately, and the sheet shows
    // something from each, so any of the three signals redraws it all.
    connect(&account, &Account::workspacesChanged, this, &WorkspaceSettingsSheet::refresh);
    connect(&account, &Account::workspaceMembersChanged, this, &WorkspaceSettingsSheet::refresh);
    connect(&account, &Account::peopleChanged, this, &WorkspaceSettingsSheet::refresh);
    refresh();
    loadInvites();
}

// m_workspace keeps the copy given at construction, so code that needs the present name, logo or
// domain asks here instead of reading the member.
Workspace WorkspaceSettingsSheet::current() const
{
    return latest(m_account.workspaces(), m_workspace);
}

// Worked out afresh at each call, so a handler or a finished load gets the account's present
// answer, not the one from the last redraw.
bool WorkspaceSettingsSheet::adminViewer() const
{
    return m_account.isAdmin(current());
}

// Only a count of exactly 1 takes the singular; zero goes with the plural. "Atlas" with 1 gives
// "Atlas · 1 person", with 3 "Atlas · 3 people".
QString WorkspaceSettingsSheet::subtitle(const QString &name, qsizetype members)
{
    return members == 1 ? tr("%1 · 1 person").arg(name) : tr("%1 · %2 people").arg(name).arg(members);
}

// Asks isHidden() rather than isVisible(), which would also be false while the sheet itself isn't
// on screen and so would lose a failure that is set.
QString WorkspaceSettingsSheet::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

// refreshSave() is needed here as well as on typing, because the stored name can change under an
// untouched field: once a rename has arrived, text and name agree and Save goes away.
void WorkspaceSettingsSheet::refresh()
{
    const Workspace workspace = current();
    const bool admin = adminViewer();
    m_sheet->setSubtitle(subtitle(workspace.name, membersOf(m_account, workspace.id).size()));
    m_name->setEnabled(admin);
    m_invitePeople->setVisible(admin);
    rebuildLogo(workspace, admin);
    rebuildDomain(workspace, admin);
    rebuildPeople(workspace, admin);
    rebuildInvites(admin);
    refreshSave();
}

void WorkspaceSettingsSheet::rebuildLogo(const Workspace &workspace, bool admin)
{
    // Either returned button may be null, so both members are replaced at each rebuild and
    // connected only when present. Keeping the old values would leave uploadButton() and
    // removeLogoButton() pointing into the earlier row.
    const LogoButtons buttons =
        fillLogoRow(m_logo,
                    new WorkspaceTile(m_styles.tile, m_images, workspace.name, workspace.color,
                                      Backend::logo(workspace).value_or(QUrl()), 48),
                    workspace.logo_path.has_value(), admin, tr("Workspace admins change it."), m_styles, m_removeLink);
    m_upload = buttons.upload;
    m_removeLogo = buttons.remove;
    if (m_upload)
        connect(m_upload, &QAbstractButton::clicked, this, &WorkspaceSettingsSheet::pickLogo);
    if (m_removeLogo) {
        connect(m_removeLogo, &QAbstractButton::clicked, this, [this] {
            // Read at the click, not at the rebuild, so the path passed on as the previous logo is
            // the one the account holds now.
            const Workspace now = current();
            change([&client = m_account.client(), id = now.id, previous = now.logo_path] {
                return People::removeImage(client, People::ImageKind::workspaceLogo, id, previous);
            });
        });
    }
}

// The box needs a company domain in the viewer's own address. Given that, an admin sees it in any
// case, and another member only when the workspace already allows some domain.
void WorkspaceSettingsSheet::rebuildDomain(const Workspace &workspace, bool admin)
{
    QVBoxLayout *column = emptied(m_domainSlot, 0);
    // Reset before the early return, so domainRow() gives null instead of the row just cleared
    // out.
    m_domain = nullptr;
    const std::optional<QString> domain = People::companyDomain(m_account.email());
    const bool shown = domain && (admin || workspace.allowed_domain);
    m_domainSlot->setVisible(shown);
    if (!shown)
        return;
    m_domain = new DomainRow(m_styles.colors, *domain, true, m_domainSlot);
    SwitchButton *toggle = m_domain->switchButton();
    // Compares with the viewer's own domain, not with "any domain set". If the workspace allows
    // b.example and the viewer is at a.example, the switch is off, and a click stores a.example in
    // place of b.example.
    const bool on = workspace.allowed_domain == domain;
    toggle->setChecked(on);
    toggle->setEnabled(admin);
    // The switch shows what is stored: it moves when the reload brings the new value.
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle, on, domain = *domain] {
        // The click has already flipped the switch, and this puts it back. setChecked() doesn't
        // emit clicked(), so the handler isn't entered again.
        toggle->setChecked(on);
        const QString id = current().id;
        // An empty value clears the stored domain. It is sent when the switch was on at the last
        // rebuild; otherwise the viewer's domain is sent.
        change([&client = m_account.client(), id,
                value = on ? std::optional<QString>() : std::optional<QString>(domain)] {
            return People::setDomain(client, id, value);
        });
    });
    column->addWidget(m_domain);
}

void WorkspaceSettingsSheet::rebuildPeople(const Workspace &workspace, bool admin)
{
    const Tokens &c = m_styles.colors;
    QVBoxLayout *column = emptied(m_people, 4);
    // The menus belong to the rows being replaced, so the lookup is emptied with them and filled
    // again below.
    m_memberMenus.clear();
    QLabel *heading = styledLabel(tr("People"), Fonts::system(13, QFont::Medium), c[Token::ink], m_people);
    heading->setContentsMargins(0, 0, 0, 4);
    column->addWidget(heading);
    const QList<WorkspaceMember> members = membersOf(m_account, workspace.id);
    // Counted before any row is built, since each row must know whether its admin is the only one.
    const qsizetype admins = std::count_if(members.cbegin(), members.cend(),
                                           [](const WorkspaceMember &row) { return row.role == QLatin1String("admin"); });
    const QHash<QString, Person> people = m_account.people();
    for (const WorkspaceMember &member : members) {
        const bool own = member.user_id == m_account.meId();
        const bool isAdmin = member.role == QLatin1String("admin");
        // With one admin, both entries in that admin's menu are disabled, so the workspace can't
        // lose its last admin from here. With two, either can be demoted or removed.
        const bool lastAdmin = isAdmin && admins == 1;
        // A member whose person the account doesn't hold still gets a row, with a cleared avatar
        // and the name "Someone", so the rows match the count in the subtitle.
        const std::optional<Person> person = people.contains(member.user_id) ? std::optional(people.value(member.user_id)) : std::nullopt;

        auto *row = new QWidget(m_people);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto *avatar = new Avatar(m_styles.avatar, m_images, 28, row);
        if (person)
            avatar->setPerson(person->initials, person->tint, Backend::photo(*person).value_or(QUrl()));
        else
            avatar->clearPerson();
        line->addWidget(avatar);
        const QString name = person ? person->name : tr("Someone");
        line->addWidget(styledLabel(name, Fonts::system(13.5), c[Token::ink], row));
        if (own)
            line->addWidget(styledLabel(tr("you"), Fonts::system(11.5), c[Token::muted], row));
        line->addStretch(1);
        line->addWidget(styledLabel(isAdmin ? tr("Admin") : tr("Member"), Fonts::system(12.5), c[Token::muted], row));
        // Admins get a menu on every row. Other members get one only on their own row, holding
        // just the entry for leaving.
        if (admin || own) {
            auto *menu = new RowMenu(c, name, row);
            QMenu *items = menu->items();
            // Copied for the handlers, which run long after this call's list and references are
            // gone.
            const QString workspaceId = workspace.id;
            const QString userId = member.user_id;
            if (admin) {
                QAction *role = items->addAction(isAdmin ? tr("Make member") : tr("Make admin"));
                role->setEnabled(!lastAdmin);
                // isAdmin is the role at the time of the rebuild, and the opposite is sent: an
                // admin's row asks for false, a member's for true.
                connect(role, &QAction::triggered, this, [this, workspaceId, userId, isAdmin] {
                    change([&client = m_account.client(), workspaceId, userId, isAdmin] {
                        return People::setWorkspaceRole(client, workspaceId, userId, !isAdmin);
                    });
                });
                items->addSeparator();
            }
            QAction *leave = items->addAction(plainMenuText(own ? tr("Leave %1").arg(workspace.name)
                                                                   : tr("Remove from %1").arg(workspace.name)));
            leave->setEnabled(!lastAdmin);
            connect(leave, &QAction::triggered, this, [this, workspaceId, userId, own] {
                // Leaving closes the sheet once the server has let go; a refusal shows here.
                std::function<void()> left;
                // Stays empty when an admin removes somebody else, which leaves the sheet open.
                if (own)
                    left = [this] { accept(); };
                change([&client = m_account.client(), workspaceId, userId] {
                    return People::removeFromWorkspace(client, workspaceId, userId);
                }, left);
            });
            m_memberMenus.insert(member.user_id, menu);
            line->addWidget(menu);
        } else {
            // Stands in for the missing menu, so the role text doesn't run to the row's edge.
            line->addSpacing(26);
        }
        column->addWidget(row);
    }
}

// Draws from m_invites without loading anything. A viewer who is no longer an admin gets no box,
// even if the list still holds entries from before.
void WorkspaceSettingsSheet::rebuildInvites(bool admin)
{
    const Tokens &c = m_styles.colors;
    QVBoxLayout *column = emptied(m_invitesBox, 4);
    m_inviteMenus.clear();
    m_invitesBox->setVisible(admin && !m_invites.isEmpty());
    if (!admin || m_invites.isEmpty())
        return;
    QLabel *heading = styledLabel(tr("Invited, not joined yet"), Fonts::system(13, QFont::Medium), c[Token::ink], m_invitesBox);
    heading->setContentsMargins(0, 0, 0, 4);
    column->addWidget(heading);
    const QString place = current().name;
    for (const People::PendingInvite &invite : m_invites) {
        auto *row = new QWidget(m_invitesBox);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto *mark = new QLabel(row);
        mark->setFixedSize(28, 28);
        mark->setAlignment(Qt::AlignCenter);
        mark->setPixmap(Icon::symbol(QStringLiteral("envelope"), c[Token::muted], 12).pixmap(12, 12));
        // A radius of 14 turns the 28-pixel square into a circle, the same size as the members'
        // avatars.
        mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(c[Token::hover].name()));
        line->addWidget(mark);
        line->addWidget(styledLabel(invite.email, Fonts::system(13.5), c[Token::ink], row));
        line->addStretch(1);
        auto *menu = new RowMenu(c, invite.email, row);
        QMenu *items = menu->items();
        // Without a token there is no link to build, so such a row offers only the cancelling.
        if (invite.token) {
            const QUrl link = Writes::joinLink(*invite.token);
            QMenu *share = ShareLink::menu(link, place, items);
            share->setTitle(tr("Share invite link"));
            items->addMenu(share);
            connect(items->addAction(tr("Copy invite link")), &QAction::triggered, this, [link] { ShareLink::copy(link); });
        }
        items->addSeparator();
        // The id is captured as a copy, because the entry it comes from is removed from m_invites
        // while the handler runs.
        connect(items->addAction(tr("Cancel invite")), &QAction::triggered, this, [this, id = invite.id] {
            change([&client = m_account.client(), id] { return People::cancelInvite(client, id); });
            // Gone at once; a failed cancel brings it back with the next load.
            m_invites.removeIf([&](const People::PendingInvite &each) { return each.id == id; });
            // Queued, because rebuilding at once would replace the menu whose action is still
            // delivering this signal.
            QMetaObject::invokeMethod(this, [this] { rebuildInvites(adminViewer()); }, Qt::QueuedConnection);
        });
        m_inviteMenus.insert(invite.id, menu);
        line->addWidget(menu);
        column->addWidget(row);
    }
}

void WorkspaceSettingsSheet::refreshSave()
{
    const QString trimmed = Texts::trimmedHorizontally(m_name->text());
    m_save->setVisible(adminViewer() && !trimmed.isEmpty() && m_name->text() != current().name);
}

void WorkspaceSettingsSheet::rename()
{
    const QString trimmed = Texts::trimmedHorizontally(m_name->text());
    const Workspace workspace = current();
    // Return in the field arrives here even while Save is hidden, so the conditions are checked
    // again before anything is written.
    if (!adminViewer() || trimmed.isEmpty() || trimmed == workspace.name)
        return;
    change([&client = m_account.client(), id = workspace.id, trimmed] {
        return People::renameWorkspace(client, id, trimmed);
    });
}

void WorkspaceSettingsSheet::loadInvites()
{
    if (!adminViewer())
        return;
    // Passing this as a bare pointer works because loadInvitesInto() checks the sheet before
    // calling back. The admin right is asked for again then, as it may have changed during the
    // load.
    loadInvitesInto(m_account.client(), m_workspace.id, this, [this](const QList<People::PendingInvite> &invites) {
        m_invites = invites;
        rebuildInvites(adminViewer());
    });
}

// The one way by which the sheet's edits are written, so their failures all end up in the same
// line. The action may run after the handler that made it has returned: it must hold its ids and
// values as copies, with only the account's client by reference. An empty succeeded means nothing
// further to do.
void WorkspaceSettingsSheet::change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded)
{
    runChange(m_account, this, [this](const std::optional<QString> &failure) { showFailure(failure); }, std::move(action),
              std::move(succeeded));
}

void WorkspaceSettingsSheet::showFailure(const std::optional<QString> &failure)
{
    m_sheet->showLine(m_failure, failure);
}

void WorkspaceSettingsSheet::pickLogo()
{
    // An unset picker counts as no file chosen.
    const std::optional<QString> file = m_picker ? m_picker(this, tr("Choose a logo")) : std::nullopt;
    if (!file)
        return;
    // Read after the picker has returned, since the account may have reloaded while it was open
    // and previous should be the logo path held now.
    const Workspace workspace = current();
    change([&client = m_account.client(), id = workspace.id, file = *file, previous = workspace.logo_path] {
        return People::setImage(client, People::ImageKind::workspaceLogo, id, file, previous);
    });
}

void WorkspaceSettingsSheet::openInviteForm()
{
    // Keeps a second click from opening another form. m_inviteForm is a QPointer and the form
    // deletes itself on closing, so it turns null by itself and the button works again.
    if (m_inviteForm)
        return;
    m_inviteForm = new InviteForm(m_styles, m_account, current(), this);
    m_inviteForm->setAttribute(Qt::WA_DeleteOnClose);
    // However it closes, the open invitations are read again.
    connect(m_inviteForm, &QDialog::finished, this, &WorkspaceSettingsSheet::loadInvites);
    m_inviteForm->open();
}
