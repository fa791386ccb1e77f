// The new-project form with its role toggles and team rows, used as the demo product
// owner (two workspaces) against the local server, and what it sends.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/controls/choice_card.h"
#include "views/controls/push_button.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/new_project/new_project_form.h"
#include "views/new_project/role_toggles.h"
#include "views/new_project/team_row.h"
#include "views/theme/styles.h"

#include "../../support/demo_session.h"
#include "../../support/fixed_site.h"
#include "../../support/menu_items.h"

#include <QComboBox>
#include <QJsonArray>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

// Test columns are stored as QVariant, so the types they hold must be known to Qt's meta-type
// system before addColumn uses them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Person)

using TestSupport::menuItem;
using TestSupport::menuTexts;

namespace {

// Fills in just the id and the name: byName sorts by the name, and the id tells apart people whose
// names are equal.
Person named(const QString &id, const QString &name)
{
    Person person;
    person.id = id;
    person.name = name;
    return person;
}

QStringList ids(const QList<Person> &people)
{
    QStringList result;
    for (const Person &person : people)
        result.append(person.id);
    return result;
}

} // namespace

// The tests share one signed-in session, and projects created on its server stay there from one
// test to the next. The router is cleared before each test, and each test makes its own form.
class TestNewProjectForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void byName_data();
    void byName();
    void roleTogglesKeepTheClickOrder();
    void teamRowKeepsOneRole();
    void theWorkspaceAndItsPeople();
    void sendsTheUserFirstThenTheTeam();
    void createButtonNeedsANameAndARole();
    void landsOnTheSeedsFile_data();
    void landsOnTheSeedsFile();
    void aRefusalKeepsEverything();
    void aCancelledFormStillOpensTheProject();

private:
    std::unique_ptr<NewProjectForm> makeForm(std::optional<QString> workspaceId);
    void addTeammate(NewProjectForm &form, const QString &name);

    const Styles m_styles = Styles::build(Appearance::light);
    std::unique_ptr<TestSupport::DemoSession> m_demo;
    // Outlives the forms, which are handed a reference to it. aCancelledFormStillOpensTheProject
    // relies on this: the project arrives here after its form has been deleted.
    Router m_router;
};

// The other tests count on what is checked here, such as a second workspace to switch to. If a
// check fails, Qt Test does not run them.
void TestNewProjectForm::initTestCase()
{
    m_demo = std::make_unique<TestSupport::DemoSession>();
    QVERIFY(m_demo->isRunning());
    QVERIFY(m_demo->signInAs(QStringLiteral("maya")));
    QCOMPARE(m_demo->account().workspaces().size(), 2);
}

// Runs before every test and every data row. Without it, a wait for m_router.project() could be
// satisfied at once by the project an earlier test created.
void TestNewProjectForm::init()
{
    m_router.setProject(std::nullopt);
    m_router.setTarget(std::nullopt);
}

// The caller owns the form, which has no parent. With no workspace id the form picks the first
// workspace. An inactive window gives a warning and not a failure, since just the checks on focus
// depend on it.
std::unique_ptr<NewProjectForm> TestNewProjectForm::makeForm(std::optional<QString> workspaceId)
{
    auto form = std::make_unique<NewProjectForm>(m_styles, m_demo->account(), m_router, nullptr, std::move(workspaceId));
    form->show();
    form->activateWindow();
    // Focus shows only in the active window.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    return form;
}

void TestNewProjectForm::addTeammate(NewProjectForm &form, const QString &name)
{
    QAction *item = nullptr;
    for (QAction *action : form.addMenu()->actions()) {
        // Menu entries read "name · job title". Matching up to and including the separator keeps a
        // name from also matching a longer one that starts the same way.
        if (action->text().startsWith(name + QStringLiteral(" \u00b7 ")))
            item = action;
    }
    // A failed check returns from this helper alone; the calling test is marked as failed but
    // carries on with its next line.
    QVERIFY2(item, qPrintable(name));
    item->trigger();
}

void TestNewProjectForm::byName_data()
{
    QTest::addColumn<QList<Person>>("people");
    QTest::addColumn<QStringList>("order"); // ids

    // Compares character codes, not dictionary order: "A" (0x41) and "C" (0x43) come before "b"
    // (0x62), so bea is last.
    QTest::newRow("capitals before small letters")
        << QList<Person>{named("1", "bea"), named("2", "Alba"), named("3", "Cleo")} << QStringList{"2", "3", "1"};
    // The sort must be stable. Both Kims compare equal, so 1 stays ahead of 3.
    QTest::newRow("equal names keep their order")
        << QList<Person>{named("1", "Kim"), named("2", "Ann"), named("3", "Kim")} << QStringList{"2", "1", "3"};
    // An accented letter written as one character or as a letter plus a combining mark is the same
    // name, so 1 and 2 keep their given order. "Ren" is a prefix of both and goes first.
    QTest::newRow("composed and decomposed are equal")
        << QList<Person>{named("1", "Ren\u00e9"), named("2", "Rene\u0301"), named("3", "Ren")} << QStringList{"3", "1", "2"};
    // In UTF-16 the emoji begins with the surrogate 0xD83D, which is below 0xFF21, so comparing
    // code units would put it first. By code point 0x1F600 is the larger, so it goes last.
    QTest::newRow("by code point beyond the first plane")
        << QList<Person>{named("1", QStringLiteral("\U0001F600")), named("2", QStringLiteral("\uFF21"))} << QStringList{"2", "1"};
}

void TestNewProjectForm::byName()
{
    QFETCH(QList<Person>, people);
    QFETCH(QStringList, order);
    QCOMPARE(ids(NewProjectForm::byName(people)), order);
}

void TestNewProjectForm::roleTogglesKeepTheClickOrder()
{
    const auto form = makeForm(std::nullopt);
    RoleToggles *toggles = form->roleToggles();
    const QList<QAbstractButton *> pills = toggles->pills();
    QCOMPARE(pills.size(), allRoles().size());
    QCOMPARE(pills.at(3)->text(), QStringLiteral("Designer"));
    QVERIFY(pills.at(0)->isChecked() && pills.at(1)->isChecked());

    // The form starts with the first two roles on. These clicks turn both off, which shows that
    // the user's own roles may become empty, unlike those of a team row.
    QTest::mouseClick(pills.at(0), Qt::LeftButton);
    QTest::mouseClick(pills.at(1), Qt::LeftButton);
    QCOMPARE(form->roles(), QList<Role>());
    QVERIFY(!pills.at(1)->isChecked());
    QTest::mouseClick(pills.at(3), Qt::LeftButton);
    QTest::mouseClick(pills.at(0), Qt::LeftButton);
    // Designer was clicked before po, and the list keeps that order although po is the earlier
    // pill.
    QCOMPARE(form->roles(), (QList<Role>{Role::designer, Role::po}));
    QVERIFY(pills.at(3)->isChecked() && pills.at(0)->isChecked());
}

void TestNewProjectForm::teamRowKeepsOneRole()
{
    // Built without a person, so the remove button has no name to use and says "Remove them".
    TeamRow row(m_styles, NewProjectStyles::build(m_styles).teamRow, nullptr, std::nullopt, {Role::developer, Role::qa});
    QCOMPARE(row.rolesText(), QStringLiteral("Dev \u00b7 QA"));
    QCOMPARE(row.removeButton()->accessibleName(), QStringLiteral("Remove them"));
    menuItem(row.rolesMenu(), QStringLiteral("Developer"))->trigger();
    QCOMPARE(row.rolesText(), QStringLiteral("QA"));
    QAction *qa = menuItem(row.rolesMenu(), QStringLiteral("QA"));
    // Triggering a checkable action flips its check mark. As QA is the last role left, the row has
    // to refuse the change and also set the mark back, or the menu would disagree with roles().
    qa->trigger();
    QCOMPARE(row.roles(), QList<Role>{Role::qa});
    QVERIFY(qa->isChecked());
}

void TestNewProjectForm::theWorkspaceAndItsPeople()
{
    const QList<Workspace> workspaces = m_demo->account().workspaces();
    // An id that matches none of the workspaces falls back to the first one.
    const auto form = makeForm(QStringLiteral("not loaded"));
    QVERIFY(form->workspacePicker());
    QCOMPARE(form->workspacePicker()->currentText(), workspaces.first().name);
    QCOMPARE(form->workspace(), workspaces.first());
    QVERIFY(form->nameField()->hasFocus());
    QVERIFY(!form->teamRows().size());

    // Everyone in the workspace except the signed-in user, in name order. The menu's first entry
    // is a hint and not a person.
    const QStringList offered{"Clara Moreau \u00b7 Head of sales", "Ines Duarte \u00b7 Business analyst",
                              "Jonas Weber \u00b7 Developer", "Lena Novak \u00b7 QA engineer",
                              "Omar Haddad \u00b7 Project manager", "Priya Raman \u00b7 Tech lead",
                              "Sam Okafor \u00b7 DevOps engineer", "Theo Brandt \u00b7 Product designer"};
    QCOMPARE(menuTexts(form->addMenu()), QStringList{"Joins as Developer; change it after"} + offered);

    // Added people leave the menu; removed, they come back in their place.
    addTeammate(*form, QStringLiteral("Omar Haddad"));
    QCOMPARE(form->teamRows().size(), 1);
    // A teammate joins as a developer and without admin rights, as the hint in the menu says.
    QCOMPARE(form->team().first().roles, QStringList{"developer"});
    QVERIFY(!form->team().first().admin);
    QVERIFY(!menuTexts(form->addMenu()).contains(offered.at(4)));
    QCOMPARE(form->teamRows().first()->removeButton()->accessibleName(), QStringLiteral("Remove Omar Haddad"));
    form->teamRows().first()->removeButton()->click();
    // Polled, so the row may also be taken away on a later turn of the event loop.
    QTRY_COMPARE(form->teamRows().size(), 0);
    QCOMPARE(menuTexts(form->addMenu()), QStringList{"Joins as Developer; change it after"} + offered);

    // Another workspace empties the team and offers its own people.
    addTeammate(*form, QStringLiteral("Ines Duarte"));
    form->workspacePicker()->setCurrentIndex(1);
    // A combo box emits activated for a choice made by the user, not when the index is set from
    // code, so the signal is sent by hand to stand in for the user.
    Q_EMIT form->workspacePicker()->activated(1);
    QCOMPARE(form->workspace(), workspaces.at(1));
    QVERIFY(form->team().isEmpty());
    QCOMPARE(menuTexts(form->addMenu()), (QStringList{"Joins as Developer; change it after", "Theo Brandt \u00b7 Product designer"}));
    addTeammate(*form, QStringLiteral("Theo Brandt"));
    // Theo was the one person on offer here. With him added, a sentence takes the place of the
    // hint and the names.
    QCOMPARE(menuTexts(form->addMenu()), QStringList{"No one else in Side Studio yet. Invite people first."});
}

void TestNewProjectForm::sendsTheUserFirstThenTheTeam()
{
    // A site that makes nothing: the body is kept, and the project never loads.
    TestSupport::FixedSite site;
    site.answer(201, R"({"dbId":"never-loaded"})");
    // Replaces just the site that receives the project; the account data still comes from the demo
    // server. The site answers 201 with an id that never turns up in that data.
    Backend::configureForTesting(m_demo->server().url(), m_demo->server().key(), site.url());
    // Puts the demo server back as the site even if a check below fails and returns early, because
    // later tests create real projects on it.
    const auto restore = qScopeGuard([this] {
        Backend::configureForTesting(m_demo->server().url(), m_demo->server().key(), m_demo->server().url());
    });

    const QList<Workspace> workspaces = m_demo->account().workspaces();
    const auto form = makeForm(workspaces.first().id);
    QTest::keyClicks(form->nameField(), QStringLiteral(" \tAtlas\t "));
    // White space is treated differently in the two fields: the name is sent trimmed, as "Atlas",
    // the description exactly as entered.
    form->descriptionField()->setPlainText(QStringLiteral("  Maps\nfor crews \n"));
    const QList<QAbstractButton *> pills = form->roleToggles()->pills();
    // From the two roles that start on, the clicks turn pill 0 off, pill 1 off, pill 3 (designer)
    // on and pill 0 (po) on again. The roles are then designer, po in click order, but the body
    // below expects po first, so sending does not follow the clicks.
    for (const int pill : {0, 1, 3, 0})
        QTest::mouseClick(pills.at(pill), Qt::LeftButton);
    addTeammate(*form, QStringLiteral("Theo Brandt"));
    addTeammate(*form, QStringLiteral("Clara Moreau"));
    // Theo was added first, so his is the first row. He joined as a developer, and adding designer
    // puts it in front, in the row's text as in the request.
    QAction *designer = menuItem(form->teamRows().first()->rolesMenu(), QStringLiteral("Designer"));
    designer->trigger();
    QCOMPARE(form->teamRows().first()->rolesText(), QStringLiteral("Design \u00b7 Dev"));
    QTest::mouseClick(form->blankCard(), Qt::LeftButton);
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    QVERIFY(form->isBusy());
    QTRY_VERIFY(!form->isBusy());

    const QString me = m_demo->account().meId();
    const QHash<QString, Person> people = m_demo->account().people();
    // Ids are looked up by name because the server hands them out; an unknown name gives an empty
    // id, which would not match the body.
    const auto idOf = [&people](const QString &name) {
        for (const Person &person : people) {
            if (person.name == name)
                return person.id;
        }
        return QString();
    };
    // The user leads the members and is the one admin; the teammates follow in the order they were
    // added.
    const QJsonObject expected{
        {"name", "Atlas"},
        {"description", "  Maps\nfor crews \n"},
        {"seed", "blank"},
        {"workspaceId", workspaces.first().id},
        {"members", QJsonArray{QJsonObject{{"personId", me}, {"roles", QJsonArray{"po", "designer"}}, {"admin", true}},
                               QJsonObject{{"personId", idOf("Theo Brandt")}, {"roles", QJsonArray{"designer", "developer"}}, {"admin", false}},
                               QJsonObject{{"personId", idOf("Clara Moreau")}, {"roles", QJsonArray{"developer"}}, {"admin", false}}}}};
    QCOMPARE(site.lastBody("/api/projects"), expected);
    // The site accepted the request, but the project did not load, so the form reports that, stays
    // open and leaves the router without a project.
    QCOMPARE(form->error(), QStringLiteral("Couldn't create the project: The project was made but hasn't loaded. Pull to refresh."));
    QVERIFY(!m_router.project());
    QVERIFY(form->isVisible());
}

void TestNewProjectForm::createButtonNeedsANameAndARole()
{
    const auto form = makeForm(std::nullopt);
    QVERIFY(!form->createButton()->isEnabled());
    QTest::keyClicks(form->nameField(), QStringLiteral(" \t "));
    QVERIFY(!form->createButton()->isEnabled());
    // Return is a second way to submit and must obey the same rule as the disabled button: a name
    // made of white space sends nothing.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    QVERIFY(!form->isBusy());
    QTest::keyClicks(form->nameField(), QStringLiteral("Atlas"));
    QVERIFY(form->createButton()->isEnabled());
    // Turning off both starting roles disables the button even though the name is valid. Any
    // single role is enough to enable it again, here the one at index 8.
    QTest::mouseClick(form->roleToggles()->pills().at(0), Qt::LeftButton);
    QTest::mouseClick(form->roleToggles()->pills().at(1), Qt::LeftButton);
    QVERIFY(!form->createButton()->isEnabled());
    QTest::mouseClick(form->roleToggles()->pills().at(8), Qt::LeftButton);
    QVERIFY(form->createButton()->isEnabled());
    // Picking the chosen card again changes nothing.
    QTest::mouseClick(form->starterCard(), Qt::LeftButton);
    QCOMPARE(form->seed(), QStringLiteral("starter"));
    QVERIFY(form->starterCard()->isOn() && !form->blankCard()->isOn());
}

void TestNewProjectForm::landsOnTheSeedsFile_data()
{
    QTest::addColumn<bool>("blank");
    QTest::addColumn<std::optional<QString>>("fileId");
    // A starter project opens on its "brief" file. A blank one has no file to show, so the
    // target's fileId must be empty while the target itself is set.
    QTest::newRow("starter") << false << std::optional<QString>(QStringLiteral("brief"));
    QTest::newRow("blank") << true << std::optional<QString>();
}

void TestNewProjectForm::landsOnTheSeedsFile()
{
    QFETCH(bool, blank);
    QFETCH(std::optional<QString>, fileId);
    const auto form = makeForm(std::nullopt);
    const QString name = blank ? QStringLiteral("Blank slate") : QStringLiteral("Starter kit");
    QTest::keyClicks(form->nameField(), name);
    if (blank)
        QTest::mouseClick(form->blankCard(), Qt::LeftButton);
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    // The button has to show busy straight after the click, before any reply can have been
    // handled.
    QVERIFY(form->createButton()->isBusy());
    QTRY_VERIFY(m_router.project().has_value());
    QCOMPARE(m_router.project()->name, name);
    QCOMPARE(m_router.project()->workspaceId, m_demo->account().workspaces().first().id);
    QCOMPARE(m_router.target()->fileId, fileId);
    QVERIFY(!m_router.target()->chat);
    QCOMPARE(m_router.target()->ask, std::nullopt);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!form->isVisible());
}

void TestNewProjectForm::aRefusalKeepsEverything()
{
    const auto form = makeForm(std::nullopt);
    // 70 characters against the limit of 60 in the refusal. The form lets the name through, so the
    // message and the recovery can be tested.
    const QString name = QString(70, u'n');
    QTest::keyClicks(form->nameField(), name);
    form->descriptionField()->setPlainText(QStringLiteral("Kept"));
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    QTRY_VERIFY(!form->isBusy());
    QCOMPARE(form->error(), QStringLiteral("Couldn't create the project: A project name has at most 60 characters."));
    QVERIFY(form->createButton()->isEnabled());
    // The name is neither cut to the limit nor cleared, so the user can correct it and try again
    // with the same form.
    QCOMPARE(form->nameField()->text(), name);
    QCOMPARE(form->descriptionField()->toPlainText(), QStringLiteral("Kept"));
    QVERIFY(!m_router.project());

    // Corrected, it goes through.
    form->nameField()->setText(QStringLiteral("Second try"));
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    QTRY_VERIFY(m_router.project().has_value());
    QCOMPARE(m_router.project()->name, QStringLiteral("Second try"));
}

void TestNewProjectForm::aCancelledFormStillOpensTheProject()
{
    auto form = makeForm(std::nullopt);
    // Closing now makes the form delete itself, so from the click on cancel it must not have
    // another owner.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QTest::keyClicks(form->nameField(), QStringLiteral("Gone ahead"));
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    // Ownership is released before the form closes, otherwise the unique_ptr would delete it a
    // second time. The QPointer owns nothing and turns null when the form is gone.
    QPointer<NewProjectForm> watched = form.release();
    QTest::mouseClick(watched->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!watched);
    // The request was already under way when the form was cancelled. Its result must still reach
    // the router, so nothing in handling the reply may depend on the form being alive.
    QTRY_VERIFY(m_router.project().has_value());
    QCOMPARE(m_router.project()->name, QStringLiteral("Gone ahead"));
}

QTEST_MAIN(TestNewProjectForm)
#include "tst_new_project_form.moc"
