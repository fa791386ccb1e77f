/*
 * Shows a project's members with their roles and lets an admin or PM change them, add people from
 * the workspace or invite someone by email. The account is the source of what is shown: its change
 * signals lead to refresh(), which reads the project again and rebuilds the rows and the footer.
 * Role, admin, removal and add actions go through change(), while an email invite has its own
 * coroutine and ends in invited(). Rows are thrown away on each refresh, so their handlers carry
 * ids instead of references to a member.
 */
#include "views/people/members_sheet.h"

#include "core/account/account.h"
#include "core/account/people.h"
#include "core/backend/error_text.h"
#include "core/backend/storage_addresses.h"
#include "core/text/texts_p.h"
#include "views/controls/avatar.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_input.h"
#include "views/layouts/trailing_or_below.h"
#include "views/people/emptied_p.h"
#include "views/people/people_run.h"
#include "views/people/role_picker_menu.h"
#include "views/people/row_menu.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

using Color::Token;

namespace {

// Email and project are copies, as the coroutine outlives the call that started it. The callback
// gets either a result or no result with the reason in failure.
QCoro::Task<> inviteByEmail(Account &account, QString email, Project project, QPointer<MembersSheet> sheet,
                            std::function<void(const std::optional<Writes::Invited> &, const QString &)> done)
{
    std::optional<Writes::Invited> result;
    QString failure;
    // A list of one role, the same one that the hint under the field and the notes name.
    const QList<Role> developer(1, Role::developer);
    try {
        result = co_await People::invite(account.client(), email, project, developer);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Only an invite that went through can have changed the account. The reload comes before the
    // check on the sheet, so it also happens when the sheet was closed meanwhile, and the note is
    // set after the new members are in.
    if (result)
        co_await account.load();
    // done captures the sheet's this and must not run once the sheet is gone.
    if (sheet)
        done(result, failure);
}

} // namespace

MembersSheet::MembersSheet(const Styles &styles, Account &account, ImageCache *images, const Project &project,
                           QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_account(account)
    , m_images(images)
    , m_project(project)
    , m_sheet(new Sheet(styles.sheet, tr("Members and roles"), QString(), sheetWidth))
    , m_rows(new QWidget)
    , m_inviteRow(new QWidget)
    , m_email(new TextInput(styles.input))
    , m_invite(new PushButton(styles.lime, tr("Invite")))
    , m_note(plainLabel(QString()))
    , m_failure(plainLabel(QString()))
    , m_done(new PushButton(styles.quiet, tr("Done")))
{
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    m_sheet->addContent(m_rows);
    auto *inviteLine = new QWidget;
    auto *line = new QHBoxLayout(inviteLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_email->setPlaceholderText(tr("sam@company.com"));
    line->addWidget(m_email, 1);
    line->addWidget(m_invite);
    auto *inviteColumn = new QVBoxLayout(m_inviteRow);
    inviteColumn->setContentsMargins(0, 0, 0, 0);
    inviteColumn->addWidget(new Labeled(styles.labeled, tr("Invite by email"),
                                        tr("They join as Developer; change their roles once they're in."), inviteLine));
    // Stays hidden until "Invite by email…" is picked in the footer's menu, and hides again after
    // an invite that worked or when the right to manage is lost.
    m_inviteRow->hide();
    m_sheet->addContent(m_inviteRow);
    for (QLabel *text : {m_note, m_failure}) {
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->hide();
        m_sheet->addContent(text);
    }
    dressLabel(m_note, Fonts::system(12.5), styles.colors[Token::text2]);
    dressLabel(m_failure, Fonts::system(12.5), styles.colors[Token::stRed]);
    m_sheet->addAction(m_done);

    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_invite, &QAbstractButton::clicked, this, &MembersSheet::invite);
    // Return in the field reaches invite() even when the button is disabled, so invite() checks
    // the address and the busy flag itself.
    connect(m_email, &QLineEdit::returnPressed, this, &MembersSheet::invite);
    connect(m_email, &QLineEdit::textChanged, this, &MembersSheet::refreshInviteButton);
    // Writes do not touch the rows directly; the rows follow once the account reports the change.
    // Three signals are needed because a row joins project members with people, and the menu of
    // candidates also depends on the workspace's members.
    connect(&account, &Account::projectsChanged, this, &MembersSheet::refresh);
    connect(&account, &Account::peopleChanged, this, &MembersSheet::refresh);
    connect(&account, &Account::workspaceMembersChanged, this, &MembersSheet::refresh);
    refresh();
    refreshInviteButton();
}

Project MembersSheet::current() const
{
    // m_project is the project as it was when the sheet opened, so callers ask here for the
    // present one instead of reading the member.
    return latest(m_account.projects(), m_project);
}

bool MembersSheet::manages() const
{
    // Someone who is not a member of the project gets no rights here, whatever their role in the
    // workspace. The answer is worked out anew on each refresh, so losing the role changes the
    // sheet while it is open.
    const std::optional<Member> me = current().member(m_account.meId());
    return me && (me->admin || me->roles.contains(Role::pm));
}

QList<Person> MembersSheet::candidates() const
{
    const Project project = current();
    QList<Person> result;
    // Without a workspace there is no list to choose from; the menu then still offers the email
    // invite.
    if (!project.workspaceId)
        return result;
    const QHash<QString, Person> people = m_account.people();
    for (const WorkspaceMember &row : m_account.workspaceMembers()) {
        // Leaves out members of other workspaces, those already in the project, and those whose
        // Person is not loaded, as there would be no name to show. For example, five workspace
        // members with two in the project and one not loaded give two candidates.
        if (row.workspace_id != *project.workspaceId || project.member(row.user_id) || !people.contains(row.user_id))
            continue;
        result.append(people.value(row.user_id));
    }
    return result;
}

QString MembersSheet::inviteNote(const Writes::Invited &invited, const QString &projectName)
{
    // The status is tested first, because "added" and "member" mean no invite is pending. The
    // later cases cover any other status: an email that went out, then a link to pass on by hand,
    // then neither.
    if (invited.status == QLatin1String("added")) {
        return invited.emailed ? tr("%1 joined %2 as Developer, and was emailed a link to it.").arg(invited.email, projectName)
                               : tr("%1 joined %2 as Developer.").arg(invited.email, projectName);
    }
    if (invited.status == QLatin1String("member"))
        return tr("%1 is already in %2.").arg(invited.email, projectName);
    if (invited.emailed)
        return tr("Emailed an invite to %1. They join from the link in it.").arg(invited.email);
    // Fully encoded, so that spaces or non-ASCII characters cannot break the link when it is
    // copied from the note.
    if (invited.link)
        return tr("Invited %1, but couldn't email them. Send them this link: %2")
            .arg(invited.email, invited.link->toString(QUrl::FullyEncoded));
    return tr("Invited %1, but couldn't email them.").arg(invited.email);
}

QString MembersSheet::note() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

QString MembersSheet::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void MembersSheet::refresh()
{
    // Project and right are read once and passed on, so that rows and footer are built from the
    // same state.
    const Project project = current();
    const bool manage = manages();
    const qsizetype count = project.members.size();
    // The parentheses make the second sentence follow both forms: one member gives "Name · 1
    // person. Anyone can…", three give "Name · 3 people. Anyone can…".
    m_sheet->setSubtitle((count == 1 ? tr("%1 · 1 person").arg(project.name) : tr("%1 · %2 people").arg(project.name).arg(count))
                         + tr(". Anyone can hold several roles; they get every home and permission those roles have."));
    rebuildRows(project, manage);
    rebuildFooter(project, manage);
}

void MembersSheet::rebuildRows(const Project &project, bool manage)
{
    const Tokens &c = m_styles.colors;
    // The focus goes back to the same control of the same member once the rows are new,
    // with its ring when the keyboard had put it there. The sheet's own focus widget, as
    // a menu that just closed may still hold the application's focus.
    QWidget *focused = focusWidget();
    // A lookup from widget to member id, which gives an empty string when the focus is elsewhere.
    // It has to happen before the rows are emptied and the maps cleared, since afterwards the old
    // widgets can no longer be matched to a member.
    const QString focusedPicker = m_pickers.key(qobject_cast<RolePickerMenu *>(focused));
    const QString focusedMenu = m_menus.key(qobject_cast<RowMenu *>(focused));
    const auto *focusedButton = qobject_cast<const PaintedButton *>(focused);
    const Qt::FocusReason reason = focusedButton && focusedButton->showsFocus() ? Qt::TabFocusReason : Qt::OtherFocusReason;
    QVBoxLayout *column = emptied(m_rows, 2);
    m_pickers.clear();
    m_menus.clear();
    // Counted ahead of the loop because each row needs the total. With one admin, that member's
    // "Remove admin" and "Remove from project" are disabled; with two, both can be changed.
    const qsizetype admins = std::count_if(project.members.cbegin(), project.members.cend(),
                                           [](const Member &member) { return member.admin; });
    const QHash<QString, Person> people = m_account.people();
    for (const Member &member : project.members) {
        // A member can be listed before their Person is known. Such a row shows "Someone" and a
        // cleared avatar, but its controls still work, as they need only the id.
        const std::optional<Person> person =
            people.contains(member.personId) ? std::optional(people.value(member.personId)) : std::nullopt;
        const bool lastAdmin = member.admin && admins == 1;

        auto *row = new QWidget(m_rows);
        auto *trailing = new TrailingOrBelow(12, 180, Qt::AlignVCenter, 6, 44, row);
        trailing->setContentsMargins(0, 8, 0, 8);
        auto *main = new QWidget(row);
        auto *mainLine = new QHBoxLayout(main);
        mainLine->setContentsMargins(0, 0, 0, 0);
        mainLine->setSpacing(12);
        auto *avatar = new Avatar(m_styles.avatar, m_images, 32, main);
        // Without a photo the avatar gets an empty URL, with initials and tint passed along in
        // either case.
        if (person)
            avatar->setPerson(person->initials, person->tint, Backend::photo(*person).value_or(QUrl()));
        else
            avatar->clearPerson();
        mainLine->addWidget(avatar, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *first = new QHBoxLayout;
        first->setSpacing(6);
        QLabel *name = styledLabel(person ? person->name : tr("Someone"), Fonts::system(13.5, QFont::Medium), c[Token::ink], main);
        name->setWordWrap(true);
        first->addWidget(name);
        if (member.personId == m_account.meId())
            first->addWidget(styledLabel(tr("you"), Fonts::system(11.5), c[Token::muted], main));
        if (member.admin) {
            auto *mark = new QWidget(main);
            mark->setObjectName(QStringLiteral("adminMark"));
            mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto *markLine = new QHBoxLayout(mark);
            markLine->setContentsMargins(0, 0, 0, 0);
            markLine->setSpacing(3);
            auto *shield = new QLabel(mark);
            shield->setPixmap(Icon::symbol(QStringLiteral("checkmark.shield"), c[Token::muted], 11).pixmap(11, 11));
            markLine->addWidget(shield);
            markLine->addWidget(styledLabel(tr("admin"), Fonts::system(11), c[Token::muted], mark));
            mark->setToolTip(tr("Can manage members and settings"));
            first->addWidget(mark);
        }
        first->addStretch(1);
        texts->addLayout(first);
        if (person && !person->title.isEmpty())
            texts->addWidget(styledLabel(person->title, Fonts::system(12), c[Token::muted], main));
        mainLine->addLayout(texts, 1);
        trailing->addWidget(main);

        auto *end = new QWidget(row);
        auto *endLine = new QHBoxLayout(end);
        endLine->setContentsMargins(0, 0, 0, 0);
        endLine->setSpacing(12);
        // Each row has a picker, so that roles can be read by everyone, and manage tells it
        // whether the viewer may change them. The menu below exists for managers only.
        auto *picker = new RolePickerMenu(c, member.roles, manage, end);
        const QString projectId = project.id;
        const QString personId = member.personId;
        // The ids are copied: project and member belong to the refresh that built this row, while
        // the signal may come much later.
        connect(picker, &RolePickerMenu::changed, this, [this, projectId, personId](const QList<Role> &roles) {
            // The action is handed over as a function that starts the write when called, so
            // nothing is sent while the lambda is being built.
            change([&client = m_account.client(), projectId, personId, roles] {
                return People::setRoles(client, projectId, personId, roles);
            });
        });
        m_pickers.insert(personId, picker);
        endLine->addWidget(picker);
        if (manage) {
            // Takes the name from the label, so a member whose Person is unknown is "Someone" here
            // too.
            auto *menu = new RowMenu(c, name->text(), end);
            QMenu *items = menu->items();
            const bool admin = member.admin;
            QAction *rights = items->addAction(admin ? tr("Remove admin") : tr("Make admin"));
            rights->setEnabled(!lastAdmin);
            // admin is the value the row was built with, so the write does what the menu entry
            // says: an entry "Make admin" sends true, "Remove admin" sends false.
            connect(rights, &QAction::triggered, this, [this, projectId, personId, admin] {
                change([&client = m_account.client(), projectId, personId, admin] {
                    return People::setAdmin(client, projectId, personId, !admin);
                });
            });
            items->addSeparator();
            QAction *remove = items->addAction(tr("Remove from project"));
            remove->setEnabled(!lastAdmin);
            connect(remove, &QAction::triggered, this, [this, projectId, personId] {
                change([&client = m_account.client(), projectId, personId] {
                    return People::remove(client, projectId, personId);
                });
            });
            // Recorded per member so that the next rebuild can find the menu that had the focus.
            m_menus.insert(personId, menu);
            endLine->addWidget(menu);
        }
        trailing->addWidget(end);
        column->addWidget(row);
    }
    // The picker is tried first, as at most one of the two ids is set. When the member has left,
    // or the viewer may no longer manage, the lookup gives null and the focus is not restored.
    QWidget *again = !focusedPicker.isEmpty() ? static_cast<QWidget *>(m_pickers.value(focusedPicker))
                                               : m_menus.value(focusedMenu);
    // On the next turn, once the layout has shown the new rows: hidden, they take no focus.
    if (again && again->isEnabled()) {
        // The widget is also the context of the call: if another refresh deletes it before the
        // next turn, Qt drops the call instead of running it on a dead pointer.
        QMetaObject::invokeMethod(
            again, [again, reason] { again->setFocus(reason); }, Qt::QueuedConnection);
    }
}

void MembersSheet::rebuildFooter(const Project &project, bool manage)
{
    const Tokens &c = m_styles.colors;
    if (!manage) {
        // The label takes the button's place as the leading widget, so the pointer is forgotten;
        // if the right to manage comes back, a new button is made below.
        m_add = nullptr;
        m_sheet->setLeading(styledLabel(tr("Only project admins and the PM change members and roles."), Fonts::system(12.5),
                                        c[Token::muted]));
        m_inviteRow->hide();
        return;
    }
    // One button for the sheet's life, its menu filled again: after an add from it, the
    // keyboard is still on it. The sheet's outlined button, with the ring the other
    // buttons show for the keyboard.
    if (!m_add) {
        m_add = new PushButton(m_styles.quiet, tr("Add people"));
        m_add->setIcon(Icon::symbol(QStringLiteral("person.badge.plus"), c[Token::ink], 14));
        m_add->setMenu(new QMenu(m_add));
        m_sheet->setLeading(m_add);
    }
    QMenu *menu = m_add->menu();
    // Removes the old actions together with their connections, so a refresh does not leave people
    // in the menu who have joined since.
    menu->clear();
    const std::optional<Workspace> workspace = m_account.workspace(project);
    menu->addSection(plainMenuText(workspace ? tr("People in %1").arg(workspace->name) : tr("People you work with")));
    const QList<Person> people = candidates();
    if (people.isEmpty()) {
        // A disabled entry explains the empty list. The invite entry below is added in either
        // case.
        menu->addAction(tr("Everyone is already here"))->setEnabled(false);
    }
    for (const Person &person : people) {
        const QString title = person.title.isEmpty() ? person.name : person.name + QStringLiteral(" · ") + person.title;
        // The person is captured by value, because the list of candidates ends with this call.
        connect(menu->addAction(plainMenuText(title)), &QAction::triggered, this, [this, person] { add(person); });
    }
    menu->addSeparator();
    connect(menu->addAction(tr("Invite by email…")), &QAction::triggered, this, [this] {
        // Emptying the field also disables Invite through textChanged. The row is shown before the
        // focus is set, as a hidden field cannot take it.
        m_email->clear();
        m_inviteRow->show();
        m_email->setFocus();
    });
}

void MembersSheet::add(const Person &person)
{
    const Project project = current();
    // The note waits for the write: a refused add leaves no sentence saying it happened.
    const QString note = tr("%1 joined %2 as Developer. Change their roles in the list.").arg(person.first(), project.name);
    // The write gets the ids by value, and the second function sets the note only after success.
    // The new row is not added here; it comes with the refresh that the account's signals cause.
    change([&client = m_account.client(), projectId = project.id, personId = person.id] {
        return People::add(client, projectId, personId, {Role::developer}, false);
    },
           [this, note] { setNote(note); });
}

void MembersSheet::invite()
{
    // Blanks around the address do not count: "  sam " is sent as "sam", and a field of blanks
    // alone sends nothing. The busy test stops a second Return from sending the same invite twice.
    const QString address = Texts::trimmedOfSpacesAndTabs(m_email->text());
    if (address.isEmpty() || m_busy)
        return;
    m_busy = true;
    m_invite->setBusy(true);
    // Takes away the reason of an earlier attempt, so that it does not stand beside the new
    // outcome.
    showFailure(std::nullopt);
    inviteByEmail(m_account, address, current(), this,
                  [this](const std::optional<Writes::Invited> &result, const QString &failure) { invited(result, failure); });
}

void MembersSheet::invited(const std::optional<Writes::Invited> &result, const QString &failure)
{
    // Cleared before refreshInviteButton(), which would otherwise keep the button disabled.
    m_busy = false;
    m_invite->setBusy(false);
    refreshInviteButton();
    // On failure the address and the row stay, so the invite can be corrected and sent again.
    if (!result) {
        showFailure(tr("Couldn't add them: %1").arg(failure));
        return;
    }
    // The project is read again because the account was reloaded since the send, so the note
    // carries its present name.
    setNote(inviteNote(*result, current().name));
    m_email->clear();
    m_inviteRow->hide();
}

void MembersSheet::refreshInviteButton()
{
    // The same test as in invite(), so the button is enabled just when a click would send. It has
    // to run after each change of m_busy to false as well as after each edit.
    m_invite->setEnabled(!m_busy && !Texts::trimmedOfSpacesAndTabs(m_email->text()).isEmpty());
}

void MembersSheet::change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded)
{
    // The sheet passes itself along with its ways to report: a failure goes to the red line, and
    // succeeded is for what may be said only after the write.
    runChange(m_account, this, [this](const std::optional<QString> &failure) { showFailure(failure); }, std::move(action),
              std::move(succeeded));
}

void MembersSheet::showFailure(const std::optional<QString> &failure)
{
    m_sheet->showLine(m_failure, failure);
}

void MembersSheet::setNote(const QString &note)
{
    m_sheet->showLine(m_note, note);
}

// A QLineEdit emits returnPressed but lets the key travel on to its dialog, where QDialog would
// click a default button. Stopping it here keeps Return in the email field from also closing the
// sheet with Done.
void MembersSheet::keyPressEvent(QKeyEvent *event)
{
    // Return belongs to the invite field; elsewhere it does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep their usual meaning, so Escape still closes the sheet.
    QDialog::keyPressEvent(event);
}
