/*
 * Collects what a new project needs and sends it as a single creation request. Roles, seed, team
 * and workspace id live in members that the widgets' signals update, while the name and
 * description are read from their fields when create() runs. The workspace decides who can be
 * offered, so choosing one empties m_team; refreshTeam() then rebuilds the rows and, through
 * refreshMenu(), the menu of people left to add. create() passes copies of the entries to the
 * static coroutine send(), which ends in accept() or failed(). m_busy stays set from create()
 * until failed() and holds back a second request.
 */
#include "views/new_project/new_project_form.h"

#include "core/account/account.h"
#include "core/account/project_opening.h"
#include "core/account/router.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/text/texts_p.h"
#include "views/controls/choice_card.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/layouts/proportional_columns.h"
#include "views/new_project/role_toggles.h"
#include "views/new_project/team_row.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

constexpr int projectFormWidth = 600;

// Keeps the order it is given, so callers run sortRoles() first to send roles in the fixed order.
QStringList wireValues(const QList<Role> &roles)
{
    QStringList values;
    for (const Role role : roles)
        values.append(wireValue(role));
    return values;
}

// Values that roleFromWire() does not know are dropped, so the result can be shorter than the
// input.
QList<Role> rolesOf(const QStringList &values)
{
    QList<Role> roles;
    for (const QString &value : values) {
        if (const std::optional<Role> role = roleFromWire(value))
            roles.append(*role);
    }
    return roles;
}

} // namespace

QList<Person> NewProjectForm::byName(QList<Person> people)
{
    // Each name's sort key is computed once here instead of at every comparison. Whole code points
    // are compared, not UTF-16 units, whose surrogates would put characters beyond U+FFFF before
    // some below it.
    QList<std::pair<QList<uint>, Person>> keyed;
    keyed.reserve(people.size());
    // Braces evaluate left to right, so the key is taken from the name before the person is moved
    // into the pair.
    for (Person &person : people)
        keyed.append({person.name.normalized(QString::NormalizationForm_C).toUcs4(), std::move(person)});
    // The lists compare element by element: "Zoe" (90 first) comes before "adam" (97 first), and
    // "Ann" before "Anna" because a prefix is smaller.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Person> sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

// Members are initialised in the order the class declares them: m_looks has to come before
// m_toggles and m_add, which read it, and m_teamBox before m_teamRows, which is created as its
// layout.
NewProjectForm::NewProjectForm(const Styles &styles, Account &account, Router &router, ImageCache *cache,
                               std::optional<QString> workspaceId, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_looks(NewProjectStyles::build(styles))
    , m_account(account)
    , m_router(router)
    , m_cache(cache)
    , m_workspaceId(std::move(workspaceId))
    , m_sheet(new Sheet(styles.sheet, tr("New project"),
                        tr("A shared folder for the product, its living docs, the team and Vantoly."), projectFormWidth))
    , m_name(new TextInput(styles.input))
    , m_description(new TextArea(styles.area))
    , m_starter(new ChoiceCard(styles.colors, QStringLiteral("folder"), tr("Product starter"),
                             tr("docs/ with an empty brief, PRD and architecture, plus research/, design/ and stories/.")))
    , m_blank(new ChoiceCard(styles.colors, QStringLiteral("doc"), tr("Empty"), tr("Just a README. Add your own folders.")))
    , m_toggles(new RoleToggles(m_looks.toggle))
    , m_teamBox(new QFrame)
    , m_teamRows(new QVBoxLayout(m_teamBox))
    , m_add(new PushButton(m_looks.add, tr("Add a teammate")))
    , m_addMenu(new QMenu(this))
    , m_error(plainLabel(QString()))
    , m_cancel(new PushButton(styles.quiet, tr("Cancel")))
    , m_create(new PushButton(styles.lime, tr("Create project")))
{
    setWindowTitle(m_sheet->title());
    // Window modality blocks only the parent window and its ancestors, not the whole application.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    const QList<Workspace> workspaces = account.workspaces();
    if (workspaces.size() >= 2) {
        m_picker = new QComboBox;
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_picker->setAccessibleName(tr("Workspace"));
        // The id travels as item data, so two workspaces with the same name stay distinct.
        for (const Workspace &space : workspaces)
            m_picker->addItem(space.name, space.id);
        // With two or more workspaces workspace() has a value to dereference. An absent or unknown
        // m_workspaceId gives the first one, index 0.
        m_picker->setCurrentIndex(int(workspaces.indexOf(*workspace())));
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_picker);
        row->addStretch(1);
        m_sheet->addContent(new Labeled(styles.labeled, tr("Workspace"), std::nullopt, holder));
        // activated comes from the user's choice only, so setting the index above does not run
        // this. The team was picked from the former workspace's members and is emptied before
        // refreshTeam() offers those of the new one.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            m_workspaceId = m_picker->itemData(index).toString();
            m_team.clear();
            refreshTeam();
        });
    }

    m_name->setPlaceholderText(tr("e.g. Partner Portal"));
    m_sheet->addContent(new Labeled(styles.labeled, tr("Name"), std::nullopt, m_name));
    m_description->setLineRange(3, 6);
    m_description->setPlaceholderText(tr("A sentence or two. Vantoly reads it when drafting your docs."));
    m_sheet->addContent(new Labeled(styles.labeled, tr("What are you building?"), tr("Optional"), m_description));

    auto *cards = new QWidget;
    auto *columns = new ProportionalColumns({1, 1}, 8, 440, true, cards);
    columns->addWidget(m_starter);
    columns->addWidget(m_blank);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Start with"), std::nullopt, cards));

    // Shows the preset po and pm; m_roles already holds them, so the signal can be connected
    // later.
    m_toggles->setRoles(m_roles);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Your roles"), tr("· pick any; you'll also be the project admin"), m_toggles));

    auto *team = new QWidget;
    auto *teamColumn = new QVBoxLayout(team);
    teamColumn->setContentsMargins(0, 0, 0, 0);
    teamColumn->setSpacing(8);
    m_teamBox->setObjectName(QStringLiteral("team"));
    // The #team selector confines the border to the box; a bare rule would also reach the widgets
    // inside it. It matches the object name set just above, so the two change together.
    m_teamBox->setStyleSheet(QStringLiteral("#team { border: 1px solid %1; border-radius: 10px; }").arg(m_looks.teamLine.name()));
    m_teamRows->setContentsMargins(1, 1, 1, 1);
    m_teamRows->setSpacing(0);
    teamColumn->addWidget(m_teamBox);
    m_add->setIcon(Icon::symbol(QStringLiteral("person.badge.plus"), m_looks.add.label, m_looks.add.iconSize));
    m_add->setIconSize(QSize(m_looks.add.iconSize, m_looks.add.iconSize));
    m_add->setMenu(m_addMenu);
    teamColumn->addWidget(m_add, 0, Qt::AlignLeft);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Team"), tr("· optional, you can add people later"), team));

    m_error->setWordWrap(true);
    dressLabel(m_error, m_looks.errorFont, m_looks.error);
    m_error->hide();
    m_sheet->addContent(m_error);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_create);
    // Both cards go through setSeed(), which turns one on and the other off.
    connect(m_starter, &QAbstractButton::clicked, this, [this] { setSeed(QStringLiteral("starter")); });
    connect(m_blank, &QAbstractButton::clicked, this, [this] { setSeed(QStringLiteral("blank")); });
    // Roles are kept here as they arrive and put in the fixed order only in create(). Unticking
    // the last one disables the Create button.
    connect(m_toggles, &RoleToggles::rolesChanged, this, [this](const QList<Role> &roles) {
        m_roles = roles;
        refreshButton();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_create, &QAbstractButton::clicked, this, &NewProjectForm::create);
    // QLineEdit leaves Return unaccepted, so the same key press may also reach keyPressEvent();
    // that second create() finds m_busy set and returns.
    connect(m_name, &QLineEdit::returnPressed, this, &NewProjectForm::create);
    connect(m_name, &QLineEdit::textChanged, this, &NewProjectForm::refreshButton);
    // Bring the widgets in line with the initial members: the starter card on, the team box
    // hidden, the menu filled and Create disabled while the name is blank.
    setSeed(m_seed);
    refreshTeam();
    refreshButton();
}

std::optional<Workspace> NewProjectForm::workspace() const
{
    const QList<Workspace> workspaces = m_account.workspaces();
    if (workspaces.isEmpty())
        return std::nullopt;
    // An empty m_workspaceId matches no id, and one that the account no longer lists is not found
    // either; both fall back to the first workspace.
    const auto chosen = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                     [this](const Workspace &space) { return space.id == m_workspaceId; });
    return chosen == workspaces.cend() ? workspaces.first() : *chosen;
}

// Computed afresh from the account and m_team on each call, so it has to be asked again after
// either changes. Without a workspace it is empty.
QList<Person> NewProjectForm::others() const
{
    const std::optional<Workspace> space = workspace();
    if (!space)
        return {};
    const QString me = m_account.meId();
    const QHash<QString, Person> people = m_account.people();
    QList<Person> found;
    for (const WorkspaceMember &row : m_account.workspaceMembers()) {
        const bool inTeam = std::any_of(m_team.cbegin(), m_team.cend(),
                                        [&row](const Writes::NewMember &member) { return member.personId == row.user_id; });
        // Skips members of other workspaces, the user, whom create() adds separately, and those
        // already in the team, so nobody is sent twice.
        if (row.workspace_id != space->id || row.user_id == me || inTeam)
            continue;
        // A member whose person is not in the account's table has no name to show and is not
        // offered.
        const auto person = people.constFind(row.user_id);
        if (person != people.cend())
            found.append(*person);
    }
    return byName(found);
}

QString NewProjectForm::error() const
{
    // create() hides the label but leaves its old text, so the text alone would report a past
    // failure. isHidden() tells an explicit hide from a label that is invisible only because the
    // dialog is not shown yet.
    return m_error->isHidden() ? QString() : m_error->text();
}

void NewProjectForm::setSeed(const QString &seed)
{
    m_seed = seed;
    m_starter->setOn(seed == QLatin1String("starter"));
    m_blank->setOn(seed == QLatin1String("blank"));
}

void NewProjectForm::refreshButton()
{
    // The same conditions as in create(). They are repeated there because the Return key gets to
    // it without passing through the button.
    m_create->setEnabled(!m_busy && !m_roles.isEmpty() && !Texts::trimmedOfSpacesAndTabs(m_name->text()).isEmpty());
}

// Rebuilds the rows and rules from m_team, which is the source; the rows only display it. Call it
// after people are added or removed.
void NewProjectForm::refreshTeam()
{
    // The pointers go first, since the rows they point to are deleted next.
    m_rows.clear();
    while (QLayoutItem *item = m_teamRows->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. The widget goes at once,
        // which is why a row must not trigger this directly from its own signal.
        delete item->widget();
        delete item;
    }
    const QHash<QString, Person> people = m_account.people();
    for (qsizetype i = 0; i < m_team.size(); ++i) {
        const QString personId = m_team.at(i).personId;
        // A rule goes before each row but the first: three teammates get two rules.
        if (i > 0)
            m_teamRows->addWidget(new Rule({m_looks.teamLine}));
        // Someone missing from the account's people still gets a row, with no person, so that the
        // entry can be edited or removed.
        const auto person = people.constFind(personId);
        auto *row = new TeamRow(m_styles, m_looks.teamRow, m_cache,
                                person == people.cend() ? std::nullopt : std::optional(*person), rolesOf(m_team.at(i).roles));
        // The handlers know their member by id rather than by index, as indexes shift once someone
        // is removed.
        connect(row, &TeamRow::rolesChanged, this, [this, row, personId](const QList<Role> &roles) {
            // Stored in the fixed order, whatever the order of the ticks.
            const QList<Role> sorted = sortRoles(roles);
            for (Writes::NewMember &member : m_team) {
                if (member.personId == personId)
                    member.roles = wireValues(sorted);
            }
            // Only this row is updated; a change of roles affects neither the other rows nor the
            // menu.
            row->setRoles(sorted);
        });
        connect(row, &TeamRow::removeClicked, this, [this, personId] {
            m_team.removeIf([&personId](const Writes::NewMember &member) { return member.personId == personId; });
            // Later: the row whose button was clicked goes with the list.
            QMetaObject::invokeMethod(this, &NewProjectForm::refreshTeam, Qt::QueuedConnection);
        });
        m_teamRows->addWidget(row);
        m_rows.append(row);
    }
    // An empty box would still draw its border.
    m_teamBox->setVisible(!m_team.isEmpty());
    refreshMenu();
}

void NewProjectForm::refreshMenu()
{
    // Later: the action that led here may still be on its way out.
    for (QAction *action : m_addMenu->actions()) {
        // Removed at once so that the new entries do not mix with the old; only the deletion
        // waits. actions() returns a copy of the list, so removing while looping does not disturb
        // it.
        m_addMenu->removeAction(action);
        action->deleteLater();
    }
    const QList<Person> offered = others();
    if (offered.isEmpty()) {
        const std::optional<Workspace> space = workspace();
        // A disabled entry says why there is nobody to add, instead of an empty menu.
        m_addMenu
            ->addAction(plainMenuText(
                tr("No one else in %1 yet. Invite people first.").arg(space ? space->name : tr("this workspace"))))
            ->setEnabled(false);
        return;
    }
    m_addMenu->addSection(tr("Joins as Developer; change it after"));
    for (const Person &person : offered) {
        const QString title = person.title.isEmpty() ? person.name : person.name + QStringLiteral(" \u00b7 ") + person.title;
        const QString personId = person.id;
        // The id is captured by value because the offered list is gone by the time the action
        // fires.
        m_addMenu->addAction(plainMenuText(title), this, [this, personId] {
            // The last value is false for teammates; create() passes true there for the user's own
            // entry.
            m_team.append({personId, {wireValue(Role::developer)}, false});
            refreshTeam();
        });
    }
}

// The fields stay as they are, so a failed attempt can be repeated without typing again.
void NewProjectForm::create()
{
    const QString name = Texts::trimmedOfSpacesAndTabs(m_name->text());
    if (name.isEmpty() || m_roles.isEmpty() || m_busy)
        return;
    m_busy = true;
    m_create->setBusy(true);
    m_error->hide();
    // The user comes first, then the team in the order it was added. others() leaves the user out,
    // so the two parts do not overlap.
    QList<Writes::NewMember> members{{m_account.meId(), wireValues(sortRoles(m_roles)), true}};
    members.append(m_team);
    const std::optional<Workspace> space = workspace();
    // The name goes trimmed, the description as typed. The returned task is dropped, yet the
    // coroutine runs on; it holds its own copy of the body and a QPointer to the form.
    send(m_account, m_router,
         {name, m_description->toPlainText(), m_seed, members, space ? std::optional(space->id) : std::nullopt}, this);
}

// Static, so it does not touch the form's members after a suspension. The body is taken by value
// to live in the coroutine's frame, while account and router are references that must outlive the
// run.
QCoro::Task<> NewProjectForm::send(Account &account, Router &router, Writes::ProjectBody body, QPointer<NewProjectForm> form)
{
    // The form may be closed meanwhile: the project still opens.
    QString failure;
    try {
        const QString id = co_await Writes::createProject(body.name, body.description, body.seed, body.members, body.workspaceId);
        // A starter project opens at "brief"; an empty one names no document to open.
        const bool starter = body.seed == QLatin1String("starter");
        co_await openCreatedProject(account, router, id, starter ? std::optional(QStringLiteral("brief")) : std::nullopt,
                                    false, std::nullopt);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Checked after the awaits, since the form may have been deleted while the coroutine was
    // suspended.
    if (!form)
        co_return;
    if (failure.isEmpty())
        form->accept();
    else
        form->failed(failure);
}

void NewProjectForm::failed(const QString &failure)
{
    // Cleared before refreshButton(), which would otherwise leave Create disabled.
    m_busy = false;
    m_create->setBusy(false);
    refreshButton();
    m_sheet->showLine(m_error, tr("Couldn't create the project: %1").arg(failure));
}

void NewProjectForm::keyPressEvent(QKeyEvent *event)
{
    // Return in the description breaks its line; anywhere else it creates.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base class keeps QDialog from also clicking its default button.
        create();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NewProjectForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus();
}
