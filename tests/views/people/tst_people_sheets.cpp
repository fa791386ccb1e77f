// The invite form, the new workspace form and the workspace settings sheet, used as a
// person would against the local server with the demo data.

#include "core/account/account.h"
#include "core/account/people.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/backend/writes.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/controls/choice_card.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/switch_button.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/layouts/proportional_columns.h"
#include "views/new_project/new_project_form.h"
#include "views/new_project/new_workspace_form.h"
#include "views/people/domain_row.h"
#include "views/people/invite_form.h"
#include "views/people/join_invite_sheet.h"
#include "views/people/members_sheet.h"
#include "views/people/project_settings_sheet.h"
#include "views/people/role_picker_menu.h"
#include "views/people/row_menu.h"
#include "views/people/workspace_settings_sheet.h"
#include "views/theme/styles.h"

#include "../../support/coro_wait.h"
#include "../../support/focus_marks.h"
#include "../../support/menu_items.h"
#include "../../support/server_fixture.h"
#include "../../support/unnamed_controls.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTest>

// Opens the invite, join, members, workspace and project sheets on one Account and one local
// server, and works them with clicks and keys. signInAs() picks the demo person; a sheet then
// writes to the server, the account loads again, and the tests read the result from the sheet or
// through vd() and workspaceA(). The server's data lasts for the whole run and Qt Test runs the
// slots in the order they are declared, so order matters. joiningFromALink() brings the guest into
// the workspace, membersAsAManager() adds her to the project, and sheetsFitWhatTheyShow() takes
// her off it again. Static helpers such as InviteForm::note() are checked from tables, without a
// sheet.
Q_DECLARE_METATYPE(JoinInviteSheet::Lookup)
Q_DECLARE_METATYPE(Role)

using Color::Token;
using TestSupport::await;
using TestSupport::menuItem;
using TestSupport::menuTexts;

class TestPeopleSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestSupport::ServerFixture>();
        QVERIFY(m_server->isRunning());
        m_accounts = m_server->seedDemo();
        // The web address is a reserved test name; the tests look for it at the start of invite
        // links. A test whose sheet needs the web API to answer, such as
        // projectSettingsDeleteLandsOnTheProjectsHome(), points it at the local server for its own
        // length.
        Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
        m_images = std::make_unique<ImageCache>(&m_network);
        m_account = std::make_unique<Account>(Backend::db());
        // Watching starts before the first sign-in, because signInAs() then waits for the account
        // to take on the new person and to finish loading.
        m_account->watch();
        signInAs(pm);
    }

    void inviteFormCleansAndCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // Semicolons, commas, spaces and line breaks all separate addresses. "cy@acme" has no dot
        // in its domain and is left out, so two of the three pieces count.
        QTest::newRow("two in capitals and a piece without a dot")
            << "ANN@ACME.IO;\nBo@Acme.io, cy@acme" << "Invite 2 people" << true;
        QTest::newRow("the same address twice counts twice") << "ann@acme.io ann@acme.io" << "Invite 2 people" << true;
        // The number appears in the label from two people on. One address and none share the label
        // "Invite", and the button's enabled state tells them apart.
        QTest::newRow("exactly one") << "ann@acme.io" << "Invite" << true;
        QTest::newRow("separators only") << " ,;\n" << "Invite" << false;
    }

    void inviteFormCleansAndCounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        InviteForm form(m_styles, *m_account, workspaceA());
        form.emailsField()->setPlainText(typed);
        QCOMPARE(form.inviteButton()->text(), label);
        QCOMPARE(form.inviteButton()->isEnabled(), enabled);
    }

    // Side by side, a long detail makes its card taller and the other card grows with it.
    void choiceCardsShareTheRowHeight()
    {
        QWidget row;
        auto *columns = new ProportionalColumns({1, 1}, 8, 440, true, &row);
        auto *short_ = new ChoiceCard(m_styles.colors, QStringLiteral("person"), QStringLiteral("Member"), QStringLiteral("Short."));
        // Thirty letters, each replaced by "word ", make 150 characters, which wrap over several
        // lines in a narrow card.
        auto *long_ = new ChoiceCard(m_styles.colors, QStringLiteral("person.badge.key"), QStringLiteral("Admin"),
                                   QString(30, u'w').replace(u'w', QStringLiteral("word ")));
        columns->addWidget(short_);
        columns->addWidget(long_);
        // The row's height is asked for at the very width it gets, since wrapped text makes the
        // height depend on the width.
        row.resize(448, columns->heightForWidth(448));
        row.show();
        QTRY_COMPARE(short_->height(), long_->height());
        // Equal heights alone would also hold if neither card needed more room. This shows that
        // the long card is taller than the short one has to be, so the short one was stretched.
        QVERIFY(long_->height() > short_->heightForWidth(220));
        // 448 less the gap of 8 leaves 440, half of it for each column.
        QCOMPARE(short_->width(), 220);
    }

    void inviteFormNotes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("emailed");
        QTest::addColumn<QString>("note");
        QTest::newRow("added") << "added" << false << "Added.";
        QTest::newRow("member") << "member" << false << "Already in Vantoly Demo.";
        // The flag for a sent e-mail matters once the status is neither "added" nor "member".
        // Those two notes speak of no e-mail.
        QTest::newRow("invited and e-mailed") << "invited" << true << "Invite emailed. They join from the link in it.";
        QTest::newRow("invited, not e-mailed") << "invited" << false << "Couldn't email the invite. Share the link.";
        // A status the form doesn't know reads like an invitation that wasn't e-mailed, so the
        // person is still told to share the link.
        QTest::newRow("a status of its own") << "queued" << false << "Couldn't email the invite. Share the link.";
    }

    void inviteFormNotes()
    {
        QFETCH(QString, status);
        QFETCH(bool, emailed);
        QFETCH(QString, note);
        // The fields are the address, the status, the link and whether an e-mail went out. The
        // note doesn't need the link, so it is null.
        QCOMPARE(InviteForm::note({QStringLiteral("a@acme.io"), status, std::nullopt, emailed}, QStringLiteral("Vantoly Demo")),
                 note);
    }

    // An admin invites a member and a new address as admins: the results show, with a
    // link to share for the new one only, and the link reaches the clipboard.
    void invitingAsAWorkspaceAdmin()
    {
        signInAs(pm);
        InviteForm form(m_styles, *m_account, workspaceA());
        form.show();
        QVERIFY(!form.admin());
        // The two cards exclude each other: turning one on turns the other off.
        form.adminCard()->click();
        QVERIFY(form.admin() && form.adminCard()->isOn() && !form.memberCard()->isOn());
        // The first address belongs to someone already in the workspace and the second to nobody
        // yet, so a single send gives both kinds of result.
        form.emailsField()->setPlainText(m_accounts.at(developer).first + QStringLiteral(", Newbie@Acme.test"));
        form.inviteButton()->click();
        QTRY_COMPARE(form.results().size(), 2);
        QVERIFY(form.doneButton()->isVisible());
        QVERIFY(!form.inviteButton()->isVisible());
        QCOMPARE(form.results().at(0).status, QStringLiteral("member"));
        // shareButtons() runs parallel to results(), with null where there is nothing to share. An
        // index into one therefore fits the other.
        QCOMPARE(form.shareButtons().at(0), nullptr);
        PushButton *share = form.shareButtons().at(1);
        QVERIFY(share);
        QAction *copy = menuItem(share->menu(), QStringLiteral("Copy link"));
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), form.results().at(1).link->toString());
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("https://vantoly.test/join/")));
        // Once the results show, Return does what "Done" does and closes the form; it doesn't send
        // the invitations again.
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(!form.isVisible());
    }

    void inviteFormShowsARefusal()
    {
        // The developer isn't an admin of the workspace. The form still lets them send, and the
        // refusal comes from the server.
        signInAs(developer);
        InviteForm form(m_styles, *m_account, workspaceA());
        form.show();
        form.emailsField()->setPlainText(QStringLiteral("someone@acme.test"));
        form.inviteButton()->click();
        QTRY_VERIFY(!form.error().isEmpty());
        QCOMPARE(form.error(), QStringLiteral("Couldn't invite them: Only the workspace's admins can invite people."));
        QVERIFY(form.results().isEmpty());
        // A refusal keeps the addresses and the enabled button, so nothing has to be typed again.
        QCOMPARE(form.emailsField()->toPlainText(), QStringLiteral("someone@acme.test"));
        QVERIFY(form.inviteButton()->isEnabled());
        signInAs(pm);
    }

    void newWorkspaceIsCreatedAndAnnounced()
    {
        signInAs(pm);
        NewWorkspaceForm form(m_styles, *m_account);
        form.show();
        QVERIFY(form.domainRow());
        QVERIFY(form.domainRow()->switchButton()->isChecked());
        QCOMPARE(form.domainRow()->headline(), QStringLiteral("Anyone with an @vantoly-demo.test email can join"));
        QVERIFY(!form.createButton()->isEnabled());
        // Blanks don't count as a name, so the button stays disabled although the field isn't
        // empty.
        form.nameField()->setText(QStringLiteral(" \t "));
        QVERIFY(!form.createButton()->isEnabled());
        form.nameField()->setText(QStringLiteral("  Design team\t"));
        // The switch starts on, so this click turns it off, and the workspace must then be stored
        // without a domain. The blanks around the name have to go as well.
        form.domainRow()->switchButton()->click();
        QSignalSpy created(&form, &NewWorkspaceForm::created);
        // Return twice sends once.
        QTest::keyClick(form.nameField(), Qt::Key_Return);
        QTest::keyClick(form.nameField(), Qt::Key_Return);
        // The signal carries the new workspace's id, and by then the account has to list it:
        // workspace() looks it up without waiting.
        QTRY_COMPARE(created.size(), 1);
        QVERIFY(!form.isVisible());
        const QString id = created.first().first().toString();
        const std::optional<Workspace> made = workspace(id);
        QVERIFY(made);
        QCOMPARE(made->name, QStringLiteral("Design team"));
        QCOMPARE(made->allowed_domain, std::nullopt);
        QVERIFY(m_account->isAdmin(*made));
    }

    void newWorkspaceShowsAFailure()
    {
        signInAs(pm);
        NewWorkspaceForm form(m_styles, *m_account);
        form.show();
        // 61 letters are too many for a name. The form neither cuts it nor blocks the button, so
        // the write fails, the reason shows, and the form stays open for another try.
        form.nameField()->setText(QString(61, u'n'));
        form.createButton()->click();
        QTRY_VERIFY(!form.error().isEmpty());
        QVERIFY(form.error().startsWith(QStringLiteral("Couldn't create it: ")));
        QVERIFY(form.isVisible());
        QVERIFY(form.createButton()->isEnabled());
    }

    void workspaceSettingsAsAMember()
    {
        signInAs(developer);
        WorkspaceSettingsSheet sheet(m_styles, *m_account, m_images.get(), workspaceA());
        sheet.show();
        QVERIFY(!sheet.adminViewer());
        QVERIFY(!sheet.nameField()->isEnabled());
        QVERIFY(!sheet.saveButton()->isVisible());
        QVERIFY(!sheet.invitePeopleButton()->isVisible());
        // Two kinds of absence: the save and invite buttons exist but are hidden, while there is
        // no upload button at all and its getter returns null.
        QVERIFY(!sheet.uploadButton());
        // The workspace is open to the demo domain, which is the member's own: shown, on, disabled.
        QVERIFY(sheet.domainRow());
        QVERIFY(sheet.domainRow()->switchButton()->isChecked());
        QVERIFY(!sheet.domainRow()->switchButton()->isEnabled());
        const QString me = m_account->meId();
        QVERIFY(sheet.memberMenu(me));
        // A member's own row has a menu with the single entry for leaving. The rows of other
        // people have no menu for this viewer.
        QCOMPARE(menuTexts(sheet.memberMenu(me)->items()), QStringList{QStringLiteral("Leave Vantoly Demo")});
        QCOMPARE(sheet.memberMenu(idOf(pm)), nullptr);
        QCOMPARE(sheet.sheet()->subtitle(), WorkspaceSettingsSheet::subtitle(QStringLiteral("Vantoly Demo"), 9));
        signInAs(pm);
    }

    // The admin renames, switches the domain off and on, sees an invitation and cancels it.
    void workspaceSettingsAsAnAdmin()
    {
        signInAs(pm);
        const Workspace demo = workspaceA();
        // The invitation is written before the sheet is made, and the link that comes back is kept
        // to compare with the one the sheet copies.
        const QList<Writes::Invited> invited =
            await(Writes::invite(demo.id, {QStringLiteral("later@elsewhere.test")}, false));
        WorkspaceSettingsSheet sheet(m_styles, *m_account, m_images.get(), demo);
        sheet.show();
        QVERIFY(sheet.adminViewer());
        // "Invite people" has its symbol before the label.
        QVERIFY(!sheet.invitePeopleButton()->icon().isNull());
        // The sheet fetches its invitations after it opens, so the list is empty at first.
        QTRY_VERIFY(!sheet.invites().isEmpty());
        QCOMPARE(sheet.invites().first().email, QStringLiteral("later@elsewhere.test"));

        // Two admins: each may be made a member.
        QAction *role = menuItem(sheet.memberMenu(idOf(pm))->items(), QStringLiteral("Make member"));
        QVERIFY(role && role->isEnabled());

        sheet.nameField()->setText(QStringLiteral("  Demo HQ "));
        QVERIFY(sheet.saveButton()->isVisible());
        sheet.saveButton()->click();
        // current() changes when the account has loaded the saved name, and the blanks typed
        // around it are gone by then.
        QTRY_COMPARE(sheet.current().name, QStringLiteral("Demo HQ"));
        QCOMPARE(sheet.sheet()->subtitle().section(QStringLiteral(" · "), 0, 0), QStringLiteral("Demo HQ"));

        // The switch keeps the stored value until the reload brings the new one.
        SwitchButton *toggle = sheet.domainRow()->switchButton();
        QVERIFY(toggle->isChecked());
        toggle->click();
        QVERIFY(toggle->isChecked());
        QTRY_COMPARE(sheet.current().allowed_domain, std::nullopt);
        // The switch is asked for again through the sheet, so that this check doesn't rest on the
        // earlier pointer living through a reload.
        QVERIFY(!sheet.domainRow()->switchButton()->isChecked());
        sheet.domainRow()->switchButton()->click();
        QTRY_COMPARE(sheet.current().allowed_domain, QStringLiteral("vantoly-demo.test"));

        const QString inviteId = sheet.invites().first().id;
        QMenu *items = sheet.inviteMenu(inviteId)->items();
        QAction *copy = menuItem(items, QStringLiteral("Copy invite link"));
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), invited.first().link->toString());
        menuItem(items, QStringLiteral("Cancel invite"))->trigger();
        // Checked right after the click, with no wait: the invitation leaves invites() at once,
        // and its menu follows when the list is redrawn.
        QVERIFY(sheet.invites().isEmpty() || sheet.invites().first().id != inviteId);
        QTRY_VERIFY(sheet.inviteMenu(inviteId) == nullptr);
        QVERIFY(sheet.failure().isEmpty());

        // workspaceA() finds the workspace by this name and returns an empty one when it isn't
        // there, so later tests depend on the name being put back and loaded.
        await(People::renameWorkspace(Backend::db(), demo.id, QStringLiteral("Vantoly Demo")));
        await(m_account->load());
    }

    void rolePickerChoices_data()
    {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<Role>("picked");
        QTest::addColumn<QList<Role>>("expected"); // empty: nothing happens
        // Somebody on a project has at least one role, so unpicking the last one yields no choice
        // at all.
        QTest::newRow("the last role stays") << QList<Role>{Role::qa} << Role::qa << QList<Role>{};
        // The result follows the order of the roles, not the order of picking: PO goes in front of
        // the QA that was already there.
        QTest::newRow("a new role joins in order") << QList<Role>{Role::qa} << Role::po << QList<Role>{Role::po, Role::qa};
        QTest::newRow("one of two goes") << QList<Role>{Role::po, Role::pm} << Role::po << QList<Role>{Role::pm};
        QTest::newRow("from none") << QList<Role>{} << Role::designer << QList<Role>{Role::designer};
    }

    void rolePickerChoices()
    {
        QFETCH(QList<Role>, roles);
        QFETCH(Role, picked);
        QFETCH(QList<Role>, expected);
        // An empty list can stand for "no choice" here, because an accepted choice holds at least
        // one role.
        QCOMPARE(RolePickerMenu::chosen(roles, picked).value_or(QList<Role>{}), expected);

        // Through the menu: a refused uncheck keeps its check mark.
        RolePickerMenu picker(m_styles.colors, roles, true);
        QSignalSpy changed(&picker, &RolePickerMenu::changed);
        QAction *item = menuItem(picker.menu(), label(picked));
        item->trigger();
        // The mark keeps to the roles the picker was built with, even for an accepted pick.
        // Picking PO out of PO and PM reports a change and yet leaves PO checked; the change shows
        // when the sheet builds a new picker.
        QCOMPARE(item->isChecked(), roles.contains(picked));
        // A refused pick sends no signal, so no write follows from it.
        QCOMPARE(changed.size(), expected.isEmpty() ? 0 : 1);
    }

    void membersNotes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("emailed");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("note");
        // Somebody added by e-mail address joins as Developer, and the note says so. An e-mail
        // that went out as well adds a second half to the sentence.
        QTest::newRow("added") << "added" << false << false << "a@acme.io joined Shop as Developer.";
        QTest::newRow("added and e-mailed") << "added" << true << false
                                            << "a@acme.io joined Shop as Developer, and was emailed a link to it.";
        QTest::newRow("already a member") << "member" << false << false << "a@acme.io is already in Shop.";
        QTest::newRow("e-mailed") << "invited" << true << true << "Emailed an invite to a@acme.io. They join from the link in it.";
        // The link is written out when no e-mail went, since the inviter has to pass it on. With
        // neither e-mail nor link, the note ends after its first sentence.
        QTest::newRow("to share") << "invited" << false << true
                                  << "Invited a@acme.io, but couldn't email them. Send them this link: https://vantoly.test/join/t";
        QTest::newRow("no link") << "invited" << false << false << "Invited a@acme.io, but couldn't email them.";
    }

    void membersNotes()
    {
        QFETCH(QString, status);
        QFETCH(bool, emailed);
        QFETCH(bool, link);
        QFETCH(QString, note);
        const std::optional<QUrl> url = link ? std::optional(QUrl(QStringLiteral("https://vantoly.test/join/t"))) : std::nullopt;
        QCOMPARE(MembersSheet::inviteNote({QStringLiteral("a@acme.io"), status, url, emailed}, QStringLiteral("Shop")), note);
    }

    void joinSheetStates_data()
    {
        using Lookup = JoinInviteSheet::Lookup;
        using Preview = JoinInviteSheet::Preview;
        QTest::addColumn<JoinInviteSheet::Lookup>("lookup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("notice");
        // The fields are whether the lookup is done, what it found and what went wrong. A default
        // Lookup is still under way; one that is done and holds neither a preview nor an error is
        // a dead link.
        QTest::newRow("looking") << Lookup{} << "Invite" << "Looking up the invite…" << "";
        QTest::newRow("dead link") << Lookup{true, std::nullopt, std::nullopt} << "Invite"
                                   << "This invite link doesn't work any more. Ask for a new one." << "";
        QTest::newRow("lookup failed") << Lookup{true, std::nullopt, QStringLiteral("Connection refused")} << "Invite"
                                       << "Couldn't look up the invite: Connection refused" << "";
        // The invite's address differs from the signed-in one in capitals alone, so there is no
        // notice. Without an inviter's name the sentence begins with "Someone", and a single
        // person takes the singular.
        QTest::newRow("one person, nobody named")
            << Lookup{true, Preview{"Acme", std::nullopt, "ME@x.io", false, 1}, std::nullopt} << "Join Acme"
            << "Someone invited you. 1 person is in it." << "";
        QTest::newRow("used") << Lookup{true, Preview{"Acme", QStringLiteral("Pat"), "me@x.io", true, 0}, std::nullopt}
                              << "Join Acme" << "Pat invited you. 0 people are in it." << "This invite has been used already.";
        // A different address is a notice and not a refusal: it names both addresses and says
        // which account will join.
        QTest::newRow("another address") << Lookup{true, Preview{"Acme", QStringLiteral("Pat"), "you@x.io", false, 3}, std::nullopt}
                                         << "Join Acme" << "Pat invited you. 3 people are in it."
                                         << "It was sent to you@x.io, and you're signed in as me@x.io. Joining adds this account.";
    }

    void joinSheetStates()
    {
        QFETCH(JoinInviteSheet::Lookup, lookup);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, notice);
        QCOMPARE(JoinInviteSheet::title(lookup), title);
        QCOMPARE(JoinInviteSheet::subtitle(lookup), subtitle);
        // A notice needs a preview to speak about. Rows without one leave that column empty, and
        // it isn't compared.
        if (lookup.preview)
            QCOMPARE(JoinInviteSheet::notice(*lookup.preview, QStringLiteral("me@x.io")).value_or(QString()), notice);
    }

    // The guest without a workspace opens a link to the demo workspace and joins it.
    void joiningFromALink()
    {
        signInAs(pm);
        // An admin has to make the invitation, so the link is fetched as the PM before the guest
        // signs in.
        const QString link = await(Writes::invite(workspaceA().id, {m_accounts.at(guest).first}, false)).first().link->toString();
        signInAs(guest);
        // The token is the part of the link after its last slash.
        const QString token = link.section(u'/', -1);
        // This sheet is never shown, yet its title and subtitle settle, so the lookup doesn't wait
        // for the sheet to be visible.
        JoinInviteSheet dead(m_styles, *m_account, QStringLiteral("no-such-token"));
        JoinInviteSheet sheet(m_styles, *m_account, token);
        sheet.show();
        QTRY_COMPARE(sheet.sheet()->title(), QStringLiteral("Join Vantoly Demo"));
        QVERIFY(sheet.joinButton()->isEnabled());
        // The invitation was sent to the guest's own address and hasn't been used, so neither
        // notice applies.
        QCOMPARE(sheet.noticeText(), QString());
        QTRY_COMPARE(dead.sheet()->subtitle(), QStringLiteral("This invite link doesn't work any more. Ask for a new one."));
        QVERIFY(!dead.joinButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Return);
        QTRY_VERIFY(!sheet.isVisible());
        // The workspace is already in the account's list when the sheet closes. An empty id would
        // mean that workspaceA() hadn't found it.
        QVERIFY(workspaceA().id.size() > 0);
        // Used once: the link now says so.
        JoinInviteSheet again(m_styles, *m_account, token);
        QTRY_COMPARE(again.noticeText(), QStringLiteral("This invite has been used already."));
        QVERIFY(!again.joinButton()->isEnabled());
        signInAs(pm);
    }

    // Names with "&", markup and "%1" show as they stand in every menu that lists them.
    void menusShowNamesAsTheyStand_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("shown");
        // Each piece of the name meets a different trap. In a menu's text Qt reads a single "&" as
        // the mark of a shortcut letter, tags can be taken for rich text, and "%1" is filled in if
        // QString::arg() runs on a text that already holds the name.
        QTest::addRow("leave the workspace") << "leave" << QStringList{QStringLiteral("Leave R&D <b>Lab</b> %1")};
        QTest::addRow("add people") << "add"
                                    << QStringList{QStringLiteral("People in R&D <b>Lab</b> %1"),
                                                   QStringLiteral("Nora & <b>Quinn</b> \u00b7 Consultant")};
        QTest::addRow("new project's teammates") << "teammates"
                                                 << QStringList{QStringLiteral("Nora & <b>Quinn</b> \u00b7 Consultant")};
    }

    void menusShowNamesAsTheyStand()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, shown);
        // Written straight into the database, so the account knows nothing of the new names until
        // it is loaded again below.
        m_server->exec(QStringLiteral("UPDATE workspaces SET name = 'R&D <b>Lab</b> %1' WHERE name = 'Vantoly Demo'"));
        m_server->exec(QStringLiteral("UPDATE profiles SET name = 'Nora & <b>Quinn</b>' WHERE name = 'Nora Quinn'"));
        // Other tests find the workspace and the guest by their usual names. The guard puts both
        // back, even after a failed check, and signs the PM in again.
        const auto restore = qScopeGuard([this] {
            m_server->exec(QStringLiteral("UPDATE workspaces SET name = 'Vantoly Demo' WHERE name = 'R&D <b>Lab</b> %1'"));
            m_server->exec(QStringLiteral("UPDATE profiles SET name = 'Nora Quinn' WHERE name = 'Nora & <b>Quinn</b>'"));
            signInAs(pm);
            await(m_account->load());
        });
        signInAs(menu == QLatin1String("leave") ? developer : pm);
        await(m_account->load());
        // workspaceA() looks for the usual name and would find nothing here.
        const std::optional<Workspace> lab = workspaceNamed(QStringLiteral("R&D <b>Lab</b> %1"));
        QVERIFY(lab);

        QStringList texts;
        if (menu == QLatin1String("leave")) {
            WorkspaceSettingsSheet sheet(m_styles, *m_account, m_images.get(), *lab);
            texts = TestSupport::shownMenuTexts(sheet.memberMenu(m_account->meId())->items());
        } else if (menu == QLatin1String("add")) {
            MembersSheet sheet(m_styles, *m_account, m_images.get(), vd());
            texts = TestSupport::shownMenuTexts(sheet.addButton()->menu());
        } else {
            Router router;
            NewProjectForm form(m_styles, *m_account, router, m_images.get(), lab->id);
            texts = TestSupport::shownMenuTexts(form.addMenu());
        }
        for (const QString &text : std::as_const(shown))
            QVERIFY2(texts.contains(text), qPrintable(texts.join(u'|')));
    }

    // From the keyboard: every stop of the sheet shows the focus ring and a click shows none;
    // a role changes with keys, and the focus comes back to that member's roles with its ring.
    void membersFromTheKeyboard()
    {
        signInAs(pm);
        MembersSheet sheet(m_styles, *m_account, m_images.get(), vd());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const QList<Member> members = vd().members;
        const auto developerRow = std::find_if(members.cbegin(), members.cend(), [](const Member &member) {
            // A member whose one role is Developer: QA can be added and taken away again without
            // ever being the last role, which the picker would refuse to drop.
            return member.roles == QList<Role>{Role::developer};
        });
        QVERIFY(developerRow != members.cend());
        const QString dev = developerRow->personId;
        const QList<QWidget *> stops = TestSupport::tabStops(&sheet);
        QVERIFY(stops.contains(sheet.rolePicker(dev)));
        QVERIFY(stops.contains(sheet.memberMenu(dev)));
        // focusLooks() returns the stops that look wrong. With focus from Tab those are the ones
        // without a ring, and with focus from the mouse, below, the ones that show it.
        const QStringList unringed = TestSupport::focusLooks(stops, Qt::TabFocusReason, false);
        QVERIFY2(unringed.isEmpty(), qPrintable(unringed.join(u", ")));
        const QStringList clickRinged = TestSupport::focusLooks(stops, Qt::MouseFocusReason, true);
        QVERIFY2(clickRinged.isEmpty(), qPrintable(clickRinged.join(u", ")));

        const auto toggleQa = [&] {
            RolePickerMenu *picker = sheet.rolePicker(dev);
            picker->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picker, Qt::Key_Space);
            QMenu *menu = nullptr;
            // The popup opens a little after the key, so the assignment sits inside the retried
            // check and runs again until a menu is there.
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            // One step down per entry at most, so the loop ends even if there is no "QA"; the
            // comparison after it then reports that.
            for (int i = 0; i < menu->actions().size() && (!menu->activeAction() || menu->activeAction()->text() != u"QA"); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction()->text(), QStringLiteral("QA"));
            QTest::keyClick(menu, Qt::Key_Return);
            // The window is active again once its menu is gone, as a window manager makes it.
            sheet.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&sheet));
            // The role change redraws the list with new pickers, and the old pointer mustn't be
            // used after that. It serves here for telling that the redraw has come.
            QTRY_VERIFY(sheet.rolePicker(dev) != picker);
            picker = sheet.rolePicker(dev);
            QTRY_VERIFY(picker->hasFocus());
            // with its ring.
            const QImage ringed = picker->grab().toImage();
            // The ring is proved by comparison: the same picker is drawn with the focus and then
            // without it, and the two pictures have to differ.
            sheet.setFocus(Qt::OtherFocusReason);
            QVERIFY(picker->grab().toImage() != ringed);
        };
        toggleQa();
        // A failed check inside the lambda returns from the lambda alone, so the test has to ask
        // for itself whether to go on.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(sheet.rolePicker(dev)->roles().contains(Role::qa));
        // The second round takes QA away again, which tests the unchecking and leaves the member's
        // roles as they were.
        toggleQa();
        QVERIFY(!sheet.rolePicker(dev)->roles().contains(Role::qa));
    }

    void membersAsADeveloper()
    {
        signInAs(developer);
        MembersSheet sheet(m_styles, *m_account, m_images.get(), vd());
        QVERIFY(!sheet.manages());
        QCOMPARE(sheet.addButton(), nullptr);
        // Unlike in the workspace settings, a developer has no menu here even on their own row.
        // Their role picker exists, but it shows the roles and doesn't change them.
        QCOMPARE(sheet.memberMenu(m_account->meId()), nullptr);
        QVERIFY(!sheet.rolePicker(m_account->meId())->picks());
        signInAs(pm);
    }

    // The PM adds the guest, who joined the workspace, from the keyboard, and changes a role.
    void membersAsAManager()
    {
        signInAs(pm);
        MembersSheet sheet(m_styles, *m_account, m_images.get(), vd());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QVERIFY(sheet.manages());
        const QList<Person> candidates = sheet.candidates();
        // Candidates are people in the workspace who aren't on the project yet. The guest is the
        // one such person, because joiningFromALink() let her into the workspace.
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates.first().name, QStringLiteral("Nora Quinn"));
        QVERIFY(menuItem(sheet.addButton()->menu(), QStringLiteral("Nora Quinn · Consultant")));
        // Tab to "Add people", open its menu and pick her.
        for (int i = 0; i < 40 && QApplication::focusWidget() != sheet.addButton(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &sheet, Qt::Key_Tab);
        // The loop above gives up after 40 steps, so a button that Tab can't reach fails here and
        // doesn't hang the test.
        QCOMPARE(QApplication::focusWidget(), sheet.addButton());
        QTest::keyClick(sheet.addButton(), Qt::Key_Return);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        for (int i = 0; i < menu->actions().size() && (!menu->activeAction() || !menu->activeAction()->text().startsWith(u"Nora")); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QTRY_VERIFY(sheet.rolePicker(candidates.first().id));
        // Someone added from the menu starts as Developer, and the note points to the list for
        // changing that.
        QCOMPARE(sheet.rolePicker(candidates.first().id)->roles(), QList<Role>{Role::developer});
        QCOMPARE(sheet.note(), QStringLiteral("Nora joined Vantoly Shop as Developer. Change their roles in the list."));
        // The list redrawn, the keyboard is still on "Add people", with its ring, and its
        // menu has nobody left to add.
        QCOMPARE(QApplication::focusWidget(), sheet.addButton());
        QVERIFY(sheet.addButton()->showsFocus());
        QVERIFY(!menuItem(sheet.addButton()->menu(), QStringLiteral("Nora Quinn · Consultant")));
        QVERIFY(menuItem(sheet.addButton()->menu(), QStringLiteral("Everyone is already here")));

        menuItem(sheet.rolePicker(candidates.first().id)->menu(), QStringLiteral("QA"))->trigger();
        // The pick adds to the roles she has; it doesn't replace them.
        QTRY_COMPARE(sheet.rolePicker(candidates.first().id)->roles(), (QList<Role>{Role::developer, Role::qa}));

        // The one admin can be neither unmade nor removed.
        const QList<Member> members = vd().members;
        const auto admin = std::find_if(members.cbegin(), members.cend(), [](const Member &member) { return member.admin; });
        QVERIFY(admin != members.cend());
        // Each row's menu says whose it is.
        QCOMPARE(sheet.memberMenu(candidates.first().id)->accessibleName(), QStringLiteral("More for Nora Quinn"));
        QMenu *items = sheet.memberMenu(admin->personId)->items();
        // The entries are there but disabled, so the admin can see that the actions exist and
        // can't be used now.
        QVERIFY(!menuItem(items, QStringLiteral("Remove admin"))->isEnabled());
        QVERIFY(!menuItem(items, QStringLiteral("Remove from project"))->isEnabled());

        // Someone new is invited; the link comes in the note.
        menuItem(sheet.addButton()->menu(), QStringLiteral("Invite by email…"))->trigger();
        QVERIFY(sheet.inviteRow()->isVisible());
        sheet.inviteField()->setText(QStringLiteral("  fresh@elsewhere.test "));
        QTest::keyClick(sheet.inviteField(), Qt::Key_Return);
        QTRY_VERIFY(!sheet.inviteRow()->isVisible());
        // The blanks around the address are gone, and the note carries the link because this
        // server sent no e-mail.
        QVERIFY(sheet.note().startsWith(
            QStringLiteral("Invited fresh@elsewhere.test, but couldn't email them. Send them this link: https://vantoly.test/join/")));
    }

    // After an add, an invite or a removal, and when the invitations arrive, the sheet is as
    // tall as what it shows: its notes in sight, no blank space left by a removed row.
    void sheetsFitWhatTheyShow()
    {
        signInAs(pm);
        MembersSheet members(m_styles, *m_account, m_images.get(), vd());
        members.show();
        QVERIFY(QTest::qWaitForWindowExposed(&members));
        // The layout settles over several events after a change, so the height is tried again and
        // again until it matches the form's.
        QTRY_VERIFY2(fitted(members.sheet()), qPrintable(fitReport(members.sheet())));

        menuItem(members.addButton()->menu(), QStringLiteral("Invite by email…"))->trigger();
        QTest::keyClicks(members.inviteField(), QStringLiteral("fits@elsewhere.test"));
        QTest::keyClick(members.inviteField(), Qt::Key_Return);
        QTRY_VERIFY(!members.note().isEmpty());
        // The label is looked up by its whole text among the visible ones, so a note that is set
        // but not shown isn't found.
        QLabel *note = shownLabel(&members, members.note());
        QVERIFY(note);
        // Both conditions have to hold at the same moment: the right height, and the note wholly
        // inside the part of the form that shows.
        QTRY_VERIFY2(fitted(members.sheet()) && inSight(members.sheet(), note), qPrintable(fitReport(members.sheet())));

        const QList<Member> team = vd().members;
        const auto nora = std::find_if(team.cbegin(), team.cend(), [this](const Member &member) {
            return m_account->people().value(member.personId).name == QLatin1String("Nora Quinn");
        });
        QVERIFY(nora != team.cend());
        const QString noraId = nora->personId;
        // The guest is on the project because membersAsAManager() added her, so this test relies
        // on that one having run.
        menuItem(members.memberMenu(noraId)->items(), QStringLiteral("Remove from project"))->trigger();
        QTRY_VERIFY(!members.rolePicker(noraId));
        QTRY_VERIFY2(fitted(members.sheet()), qPrintable(fitReport(members.sheet())));

        await(Writes::invite(workspaceA().id, {QStringLiteral("waiting@elsewhere.test")}, false));
        WorkspaceSettingsSheet settings(m_styles, *m_account, m_images.get(), workspaceA());
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        // The heading appears when the invitations have arrived, which makes the sheet taller
        // after it was first shown. The height is checked after that.
        QTRY_VERIFY(shownLabel(&settings, QStringLiteral("Invited, not joined yet")));
        QTRY_VERIFY2(fitted(settings.sheet()), qPrintable(fitReport(settings.sheet())));
    }

    void logoRemoveIsMutedText_data()
    {
        QTest::addColumn<bool>("project");
        QTest::newRow("project settings") << true;
        QTest::newRow("workspace settings") << false;
    }

    // "Remove" beside a logo is plain muted text, not a bordered button like "Replace".
    void logoRemoveIsMutedText()
    {
        QFETCH(bool, project);
        signInAs(pm);
        const QString table = project ? QStringLiteral("projects") : QStringLiteral("workspaces");
        const QString id = project ? vd().id : workspaceA().id;
        // A stored path is enough for "Remove" and "Replace" to appear, so no picture has to be
        // uploaded. The table's name comes from the two fixed ones above, and the id is bound as a
        // value.
        m_server->exec(QStringLiteral("UPDATE %1 SET logo_path = 'logo.png' WHERE id = ?").arg(table), {id});
        await(m_account->load());
        const auto restore = qScopeGuard([&] {
            m_server->exec(QStringLiteral("UPDATE %1 SET logo_path = NULL WHERE id = ?").arg(table), {id});
            await(m_account->load());
        });
        Router router;
        // Declared after the guard and the router, so the sheet is destroyed first: the router
        // outlives it, and the account's reload in the guard finds it gone.
        std::unique_ptr<QDialog> sheet;
        LinkButton *remove = nullptr;
        PushButton *replace = nullptr;
        if (project) {
            auto *settings = new ProjectSettingsSheet(m_styles, *m_account, router, m_images.get(), vd());
            // The buttons are fetched through the concrete type, since QDialog doesn't know them;
            // then the common pointer takes over the sheet.
            remove = settings->removeLogoButton();
            replace = settings->uploadButton();
            sheet.reset(settings);
        } else {
            auto *settings = new WorkspaceSettingsSheet(m_styles, *m_account, m_images.get(), workspaceA());
            remove = settings->removeLogoButton();
            replace = settings->uploadButton();
            sheet.reset(settings);
        }
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QVERIFY(remove && replace);
        QCOMPARE(replace->text(), QStringLiteral("Replace"));
        QCOMPARE(remove->text(), QStringLiteral("Remove"));
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->color(), m_styles.colors[Token::muted]);
        QCOMPARE(remove->font().pixelSize(), 13);
        // With the variable set, a picture of each sheet goes into that folder, such as
        // logo-projects.png. It is for looking at and decides nothing in the test.
        if (!qEnvironmentVariableIsEmpty("VANTOLY_GRABS"))
            sheet->grab().save(qEnvironmentVariable("VANTOLY_GRABS") + QStringLiteral("/logo-%1.png").arg(table));
    }

    void projectSettingsDeleteLandsOnTheProjectsHome()
    {
        signInAs(pm);
        // Made on the server behind the account's back, so a load is needed before the project can
        // be found by name.
        m_server->createProject(m_account->meId(), QStringLiteral("Throwaway"));
        await(m_account->load());
        const std::optional<Project> throwaway = projectNamed(QStringLiteral("Throwaway"));
        QVERIFY(throwaway);
        // The web API answers at the local server here.
        Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
        const auto restore = qScopeGuard([this] {
            Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
        });
        Router router;
        // The router stands on the project to be deleted. Otherwise the check that it is left
        // empty would prove nothing.
        router.setProject(*throwaway);
        ProjectSettingsSheet sheet(m_styles, *m_account, router, m_images.get(), *throwaway);
        sheet.show();
        QVERIFY(sheet.manages() && sheet.deletion());
        QVERIFY(!sheet.saveButton()->isEnabled());
        // One letter short of the name, so a beginning of it isn't enough to confirm.
        sheet.confirmField()->setText(QStringLiteral("Throwawa"));
        QVERIFY(!sheet.deleteButton()->isEnabled());
        // Unconfirmed, a faint red button, not the full one faded; confirmed, full red.
        const QColor red = m_styles.colors[Token::stRed];
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto fill = [&sheet] {
            PushButton *button = sheet.deleteButton();
            // A point near the left edge at half height, where the button's fill shows and not its
            // label.
            return button->grab().toImage().pixelColor(4, button->height() / 2);
        };
        QImage faint(1, 1, QImage::Format_RGB32);
        faint.fill(sheet.deleteButton()->palette().color(QPalette::Window));
        // The expected colour is mixed by the painter itself: a tenth of red over the window's
        // colour, on a single pixel.
        QPainter(&faint).fillRect(0, 0, 1, 1, Color::faded(red, 0.1));
        const QColor shown = fill();
        const QColor wanted = faint.pixelColor(0, 0);
        // Two steps of leeway in each channel allow for different rounding when the button blends
        // its colour.
        QVERIFY2(qAbs(shown.red() - wanted.red()) <= 2 && qAbs(shown.green() - wanted.green()) <= 2
                     && qAbs(shown.blue() - wanted.blue()) <= 2,
                 qPrintable(shown.name() + " for " + wanted.name()));
        // The confirmation ignores capitals and the blanks around the name.
        sheet.confirmField()->setText(QStringLiteral("  THROWAWAY\t"));
        QVERIFY(sheet.deleteButton()->isEnabled());
        QCOMPARE(fill(), red);
        sheet.deleteButton()->click();
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(router.project(), std::nullopt);
        QCOMPARE(projectNamed(QStringLiteral("Throwaway")), std::nullopt);
    }

    // Save closes once the rename is written.
    void projectSettingsSave()
    {
        signInAs(developer);
        Router router;
        ProjectSettingsSheet sheet(m_styles, *m_account, router, m_images.get(), vd());
        sheet.show();
        // A developer may edit the texts of the project but doesn't manage it, so the deletion
        // part and the logo upload aren't made at all.
        QVERIFY(!sheet.manages() && sheet.edits());
        QCOMPARE(sheet.deletion(), nullptr);
        QCOMPARE(sheet.uploadButton(), nullptr);
        // The trailing space is trimmed when saving. The name has to come out unchanged, since
        // vd() finds the project by it.
        sheet.nameField()->setText(QStringLiteral("Vantoly Shop "));
        QVERIFY(sheet.saveButton()->isEnabled());
        sheet.descriptionField()->setPlainText(QStringLiteral("The demo storefront, renamed."));
        sheet.saveButton()->click();
        // The write has only just begun, so the sheet must still be open. Closing at once would
        // leave no place for a failure to show.
        QVERIFY(sheet.isVisible());
        QTRY_VERIFY(!sheet.isVisible());
        QTRY_COMPARE(vd().description, QStringLiteral("The demo storefront, renamed."));
        QCOMPARE(vd().name, QStringLiteral("Vantoly Shop"));
        signInAs(pm);
    }

    // Return creates or saves from anywhere in the form, not only from its name field; in
    // the description it breaks the line.
    void returnActsFromAnywhereInTheForm()
    {
        signInAs(pm);
        NewWorkspaceForm form(m_styles, *m_account);
        form.show();
        form.nameField()->setText(QStringLiteral("Return team"));
        QSignalSpy created(&form, &NewWorkspaceForm::created);
        // The focus and the key go to the form itself, not to a field, so the form has to handle
        // Return on its own.
        form.setFocus();
        QTest::keyClick(&form, Qt::Key_Return);
        QTRY_COMPARE(created.size(), 1);

        Router router;
        ProjectSettingsSheet sheet(m_styles, *m_account, router, m_images.get(), vd());
        sheet.show();
        QVERIFY(sheet.manages());
        sheet.descriptionField()->setPlainText(QStringLiteral("Line one"));
        // Setting the text leaves the cursor at its start. Without this move, the line break and
        // the second line would land in front of "Line one".
        sheet.descriptionField()->moveCursor(QTextCursor::End);
        QTest::keyClick(sheet.descriptionField(), Qt::Key_Return);
        QTest::keyClicks(sheet.descriptionField(), QStringLiteral("Line two"));
        QVERIFY(sheet.isVisible());
        // Return in the confirmation field saves and doesn't delete: the project is still found
        // afterwards, with its new description.
        QTest::keyClick(sheet.confirmField(), Qt::Key_Return);
        QTRY_VERIFY(!sheet.isVisible());
        QTRY_COMPARE(vd().description, QStringLiteral("Line one\nLine two"));
    }

    // The one admin of a project can't leave its workspace: the sheet stays open and says why.
    void refusedLeaveStaysInTheSheet()
    {
        signInAs(0);
        WorkspaceSettingsSheet sheet(m_styles, *m_account, m_images.get(), workspaceA());
        sheet.show();
        // The workspace has a second admin, so the sheet sees no obstacle and enables the entry.
        // It is the server that knows about the project and refuses.
        QAction *leave = menuItem(sheet.memberMenu(m_account->meId())->items(), QStringLiteral("Leave Vantoly Demo"));
        QVERIFY(leave && leave->isEnabled());
        leave->trigger();
        // The sentence begins with the project's name in quotes, so its end is what gets compared.
        QTRY_VERIFY(sheet.failure().endsWith(QStringLiteral("\" needs another admin first.")));
        QVERIFY(sheet.isVisible());
        signInAs(pm);
    }

    // A sheet closed while its write runs: the write and the reload finish, and nothing
    // touches the sheet that is gone.
    void closedSheetLetsItsWriteFinish()
    {
        signInAs(pm);
        Router router;
        auto *sheet = new ProjectSettingsSheet(m_styles, *m_account, router, m_images.get(), vd());
        sheet->show();
        sheet->descriptionField()->setPlainText(QStringLiteral("Written after the sheet closed."));
        sheet->saveButton()->click();
        // No event is processed between the click and this line, so the reply can't have arrived.
        // The write has to go on with the account, which outlives the sheet.
        delete sheet;
        QTRY_COMPARE(vd().description, QStringLiteral("Written after the sheet closed."));
    }

    // Every field of every sheet has a name a screen reader reads, the one in a row with
    // its button too.
    void sheetsNameEveryField_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char *sheet : {"members", "workspace settings", "project settings", "invite", "new workspace", "new project"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }

    void sheetsNameEveryField()
    {
        QFETCH(QString, sheet);
        signInAs(pm);
        Router router;
        std::unique_ptr<QWidget> shown;
        if (sheet == u"members") {
            auto *members = new MembersSheet(m_styles, *m_account, m_images.get(), vd());
            // The row for inviting by e-mail is hidden until asked for. Opening it brings its
            // field among the controls that are checked.
            menuItem(members->addButton()->menu(), QStringLiteral("Invite by email…"))->trigger();
            shown.reset(members);
        } else if (sheet == u"workspace settings") {
            shown = std::make_unique<WorkspaceSettingsSheet>(m_styles, *m_account, m_images.get(), workspaceA());
        } else if (sheet == u"project settings") {
            shown = std::make_unique<ProjectSettingsSheet>(m_styles, *m_account, router, m_images.get(), vd());
        } else if (sheet == u"invite") {
            shown = std::make_unique<InviteForm>(m_styles, *m_account, workspaceA());
        } else if (sheet == u"new workspace") {
            shown = std::make_unique<NewWorkspaceForm>(m_styles, *m_account);
        } else {
            shown = std::make_unique<NewProjectForm>(m_styles, *m_account, router, m_images.get(), workspaceA().id);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QStringList unnamed = TestSupport::unnamedControls(shown.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }

    void lastAdminCantLeaveOrBeDemoted()
    {
        signInAs(0); // the demo PO, the one admin of Side Studio
        const std::optional<Workspace> side = workspaceNamed(QStringLiteral("Side Studio"));
        QVERIFY(side);
        WorkspaceSettingsSheet sheet(m_styles, *m_account, m_images.get(), *side);
        const QString me = m_account->meId();
        QMenu *items = sheet.memberMenu(me)->items();
        // Here the sheet can tell by itself that the workspace would be left without an admin, so
        // it disables both entries. In refusedLeaveStaysInTheSheet() the reason lies in a project,
        // and the entry is enabled.
        QVERIFY(!menuItem(items, QStringLiteral("Make member"))->isEnabled());
        QVERIFY(!menuItem(items, QStringLiteral("Leave Side Studio"))->isEnabled());
        signInAs(pm);
    }

private:
    //! As tall as its form, up to the sheet's maximum.
    static bool fitted(const Sheet *sheet) { return sheet->height() == sheet->sizeHint().height(); }
    static QString fitReport(const Sheet *sheet)
    {
        return QStringLiteral("height %1, form %2").arg(sheet->height()).arg(sheet->sizeHint().height());
    }
    //! Wholly inside the sheet's scrolling body as it stands.
    static bool inSight(const Sheet *sheet, const QWidget *widget)
    {
        const QWidget *viewport = sheet->body()->viewport();
        // The widget's place is worked out in the viewport's coordinates, which already take the
        // scrolling into account. A label scrolled partly out of view isn't contained.
        const QRect area(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return widget->isVisible() && viewport->rect().contains(area);
    }
    // Hidden labels are passed over, and null means that no visible label has exactly this text.
    static QLabel *shownLabel(const QWidget *parent, const QString &text)
    {
        for (QLabel *label : parent->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                return label;
        }
        return nullptr;
    }

    // Positions in the list that seedDemo() returned, which m_accounts keeps. They are also the
    // keys of m_ids.
    static constexpr int pm = 1;
    static constexpr int developer = 5;
    static constexpr int guest = 9;

    // Does nothing but wait for the load when the person is already signed in, so tests can call
    // it freely at their start and end.
    void signInAs(int account)
    {
        if (m_account->email() != m_accounts.at(account).first) {
            await(m_account->signIn(m_accounts.at(account).first, m_accounts.at(account).second));
            QTRY_COMPARE(m_account->email(), m_accounts.at(account).first);
            QTRY_VERIFY(!m_account->loading());
            // Loaded once more on purpose: the lists now belong to the new person for certain,
            // also where the account's own loading had ended before the wait above began.
            await(m_account->load());
        }
        QTRY_VERIFY(m_account->loaded());
        // Kept so that idOf() can name someone who isn't signed in at the moment. A person who has
        // never been signed in here gets an empty id.
        m_ids.insert(account, m_account->meId());
    }
    QString idOf(int account) const { return m_ids.value(account); }
    std::optional<Workspace> workspace(const QString &id) const
    {
        for (const Workspace &each : m_account->workspaces()) {
            if (each.id == id)
                return each;
        }
        return std::nullopt;
    }
    std::optional<Workspace> workspaceNamed(const QString &name) const
    {
        for (const Workspace &each : m_account->workspaces()) {
            if (each.name == name)
                return each;
        }
        return std::nullopt;
    }
    std::optional<Project> projectNamed(const QString &name) const
    {
        for (const Project &each : m_account->projects()) {
            if (each.name == name)
                return each;
        }
        return std::nullopt;
    }
    // Looked up anew at each call, so it gives the project as last loaded, and a retried
    // comparison sees a change when it arrives. A project that isn't found comes back empty, and
    // the comparison then fails.
    Project vd() const { return projectNamed(QStringLiteral("Vantoly Shop")).value_or(Project{}); }
    Workspace workspaceA() const { return workspaceNamed(QStringLiteral("Vantoly Demo")).value_or(Workspace{}); }

    const Styles m_styles = Styles::build(Appearance::light);
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // E-mail address and password of each demo person.
    QList<std::pair<QString, QString>> m_accounts;
    // The image cache holds a pointer to it. Declared before the cache, it is destroyed after it.
    QNetworkAccessManager m_network;
    std::unique_ptr<ImageCache> m_images;
    // Destroyed before the images, the network and the server, all of which are declared above it.
    std::unique_ptr<Account> m_account;
    QHash<int, QString> m_ids;
};

QTEST_MAIN(TestPeopleSheets)
#include "tst_people_sheets.moc"
