// The welcome flow: its step markers, its preview, and the flow itself used against
// the local server with the demo data, as the demo person without a workspace and as
// a new account.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "views/controls/push_button.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/new_project/new_project_form.h"
#include "views/new_project/start_composer.h"
#include "views/theme/styles.h"
#include "views/welcome/domain_check.h"
#include "views/welcome/join_row.h"
#include "views/controls/link_button.h"
#include "views/welcome/welcome_account_group.h"
#include "views/welcome/welcome_preview.h"
#include "views/welcome/welcome_progress.h"
#include "views/welcome/welcome_view.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/demo_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

// Checks the welcome widgets in two ways: small ones are built alone and fed fixed values, while
// WelcomeView runs with a signed-in Account and a Router against the server that initTestCase
// starts. Tests of the demo person begin with nora(), which resets her rows in the database and
// signs in again. The two tests with a fresh user create one on the server, sign in through
// Backend::db() and build an Account of their own. The database is shared by the whole run, so a
// test must not count on rows an earlier one may have changed. These declarations let the types be
// columns of the data tables.
Q_DECLARE_METATYPE(WelcomeStep)
Q_DECLARE_METATYPE(WelcomePreview::Inputs)
Q_DECLARE_METATYPE(Color::Token)

using Color::Token;
using TestSupport::await;

namespace {

// Builds an offer to join in which only the member count, the inviter and the colour vary. The
// default colour is the one the preview rows expect as a Token::stBlue tile, and the name gives
// their title and the initials NO.
People::Joinable team(qint64 members, std::optional<QString> invitedBy, const QString &color = QStringLiteral("st-blue"))
{
    People::Joinable joinable;
    joinable.workspace_id = QStringLiteral("w1");
    joinable.name = QStringLiteral("Northwind");
    joinable.color = color;
    joinable.members = members;
    joinable.invited_by = std::move(invitedBy);
    joinable.via = QStringLiteral("invite");
    return joinable;
}

// Takes its arguments in the order the rows find handy, with the rarely given ones last, and puts
// them in the order of the fields of WelcomePreview::Inputs.
WelcomePreview::Inputs inputs(const QString &name, const QStringList &emails = {},
                              WelcomeStep step = WelcomeStep::create, std::optional<People::Joinable> joinable = {})
{
    // Aggregate initialisation goes by position, so this list has to follow the field order of the
    // struct: name, offer, the fixed "AA", addresses, step.
    return {name, std::move(joinable), QStringLiteral("AA"), emails, step};
}

QStringList addresses(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("p%1@acme.io").arg(i));
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestWelcome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void progressMarkers_data();
    void progressMarkers();
    void progressNarrowShowsOnlyTheCurrentLabel();
    void previewCard_data();
    void previewCard();
    void previewFadesTheCardInAfterLoading();
    void domainCheckLinesKeepTheirColours();
    void emailsLeaveOutTheUsersOwnAddress_data();
    void emailsLeaveOutTheUsersOwnAddress();
    void notYouSignsOut();
    void aJoinWhoseReloadFailsSaysSoAndReloadsAgain();
    void joiningAsTheDemoPersonWithoutAWorkspace();
    void aNewAccountCreatesInvitesAndStarts();
    void accountGroupFitsItsWidth();
    void aLongFirstNameKeepsToTheColumn();

private:
    //! Signs in as the demo person without a workspace, who has none again.
    Account &nora();

    // Built once for the light appearance. Expected colours are looked up in this same object, so
    // the checks hold whatever the palette values are.
    Styles m_styles = Styles::build(Appearance::light);
    // Made in initTestCase and kept until the test object goes, so changes to its database last
    // from one test to the next.
    std::unique_ptr<TestSupport::DemoSession> m_session;
};

// Qt Test calls this once before the other tests, and a failure here skips them, so they can use
// m_session without checking it.
void TestWelcome::initTestCase()
{
    m_session = std::make_unique<TestSupport::DemoSession>();
    QVERIFY(m_session->isRunning());
}

// Puts the server rows back first and signs in after that, so the load at the end reads the reset
// state. The reference is to the session's own Account, which the callers share and must not keep
// longer than the session.
Account &TestWelcome::nora()
{
    // Parenthesised so that it can stand as a single value after "user_id = " in the DELETE,
    // without the id ever being read into the test.
    const QString id = QStringLiteral("(SELECT id FROM auth_users WHERE email = 'nora@vantoly-demo.test')");
    m_session->server().exec(QStringLiteral("DELETE FROM workspace_members WHERE user_id = ") + id);
    // An accepted invitation is no longer open. Clearing both columns makes it an offer again,
    // also after the join test has marked it accepted by hand.
    m_session->server().exec(QStringLiteral("UPDATE workspace_invites SET accepted_at = NULL, accepted_by = NULL "
                                            "WHERE email = 'nora@vantoly-demo.test'"));
    // QVERIFY returns from the function without a value and so can't be used where a reference is
    // returned; without a sign-in there is nothing to go on with, so the run ends here.
    if (!m_session->signInAs("nora"))
        qFatal("nora can't sign in");
    // Waits for the load to end, so a caller can look at the members straight away, as the join
    // test does before it builds its view.
    await(m_session->account().load());
    return m_session->account();
}

// The names are the accessible names of the three markers, and the lines are the colours of the
// two lines, numbered 1 and 2.
void TestWelcome::progressMarkers_data()
{
    QTest::addColumn<WelcomeStep>("step");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<Token>>("lines");
    // Loading, join and create all stand on the first marker, so their rows share one set of
    // expectations.
    const QList<Token> first{Token::lineStrong, Token::lineStrong};
    const QStringList atFirst{"Workspace, current", "Team", "First project"};
    QTest::newRow("loading") << WelcomeStep::loading << atFirst << first;
    QTest::newRow("join") << WelcomeStep::join << atFirst << first;
    QTest::newRow("create") << WelcomeStep::create << atFirst << first;
    QTest::newRow("invite") << WelcomeStep::invite << QStringList{"Workspace, done", "Team, current", "First project"}
                            << QList<Token>{Token::brandText, Token::lineStrong};
    QTest::newRow("project") << WelcomeStep::project
                             << QStringList{"Workspace, done", "Team, done", "First project, current"}
                             << QList<Token>{Token::brandText, Token::brandText};
}

// The widget starts on the project step for every row but the project row, which starts on create.
// That way setStep has a real change to make, and going backwards is covered too.
void TestWelcome::progressMarkers()
{
    QFETCH(WelcomeStep, step);
    QFETCH(QStringList, names);
    QFETCH(QList<Token>, lines);
    // Set from another step, as the flow does.
    WelcomeProgress progress(m_styles.colors, step == WelcomeStep::project ? WelcomeStep::create : WelcomeStep::project);
    progress.setStep(step);
    progress.resize(progress.sizeHint());
    QStringList shown;
    for (QWidget *marker : progress.markers())
        shown.append(marker->accessibleName());
    QCOMPARE(shown, names);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<Token>{progress.lineColor(1), progress.lineColor(2)}), lines);
    // At the width of its size hint the widget has room for all three labels.
    for (int i = 0; i < 3; ++i)
        QVERIFY(progress.labelShown(i));
}

// The switch depends on the width alone: a single pixel below the size hint hides the labels of
// the steps that aren't current, and going back to the hint shows them again.
void TestWelcome::progressNarrowShowsOnlyTheCurrentLabel()
{
    WelcomeProgress progress(m_styles.colors, WelcomeStep::invite);
    progress.show();
    QVERIFY(progress.minimumSizeHint().width() < progress.sizeHint().width());
    // One pixel short is the tightest case; a wider gap would not show where the limit lies.
    progress.resize(progress.sizeHint().width() - 1, progress.sizeHint().height());
    QCOMPARE((QList<bool>{progress.labelShown(0), progress.labelShown(1), progress.labelShown(2)}),
             (QList<bool>{false, true, false}));
    // Hiding a label takes away no marker: there are still three, and the accessible name still
    // tells the step and its state.
    QCOMPARE(progress.markers().size(), 3);
    QCOMPARE(progress.markers().at(1)->accessibleName(), QStringLiteral("Team, current"));
    progress.resize(progress.sizeHint());
    QVERIFY(progress.labelShown(0) && progress.labelShown(2));
}

// Rows for a workspace being made come first and give no team chip; those with an offer follow and
// give no address chips. The head count is the user plus either the invited addresses or the
// team's members.
void TestWelcome::previewCard_data()
{
    QTest::addColumn<WelcomePreview::Inputs>("in");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<Token>("tile");
    QTest::addColumn<bool>("darkText");
    QTest::addColumn<int>("heads");
    QTest::addColumn<QString>("you");
    QTest::addColumn<QString>("teamChip");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("projects");

    const QString admin = "You · admin";
    const QStringList sixChips{"P1 p1", "P2 p2", "P3 p3", "P4 p4", "P5 p5", "P6 p6"};
    // An empty name shows the placeholder, muted, and the initials YW come from the placeholder's
    // own words.
    QTest::newRow("empty name") << inputs({}) << "Your workspace" << true << "YW" << Token::brand << true << 1 << admin
                                << QString() << QStringList() << QString() << "Nothing yet";
    QTest::newRow("blanks only: the placeholder, not muted")
        << inputs(" \t ") << "Your workspace" << false << "YW" << Token::brand << true << 1 << admin << QString()
        << QStringList() << QString() << "Nothing yet";
    // The title keeps the blanks as typed while the initials ignore them: "  Acme Labs " gives AL.
    QTest::newRow("padded name keeps its blanks")
        << inputs("  Acme Labs ") << "  Acme Labs " << false << "AL" << Token::brand << true << 1 << admin << QString()
        << QStringList() << QString() << "Nothing yet";
    // Six is the largest number that still shows a chip for each address. The heads are 6 invited
    // and the user, so 7.
    QTest::newRow("six addresses, no more-text")
        << inputs("Acme", addresses(6)) << "Acme" << false << "AC" << Token::brand << true << 7 << admin << QString()
        << sixChips << QString() << "Nothing yet";
    // One past the limit: the chips stay at six, 7 - 6 = 1 goes into the more-text, and the head
    // count still takes in everybody, 7 + 1 = 8.
    QTest::newRow("seven addresses")
        << inputs("Acme", addresses(7)) << "Acme" << false << "AC" << Token::brand << true << 8 << admin << QString()
        << sixChips << "+1 more" << "Nothing yet";
    // Here 9 - 6 = 3 addresses are left over and the heads are 9 + 1 = 10. This is also the row
    // that expects the card to be highlighted, since it is on the project step.
    QTest::newRow("nine addresses on the project step")
        << inputs("Acme", addresses(9), WelcomeStep::project) << "Acme" << false << "AC" << Token::brand << true << 10
        << admin << QString() << sixChips << "+3 more" << "Your first project";
    // Half-typed addresses must still give a chip. Without an @ the whole text is the name; with
    // the @ in front there is nothing before it, so the name is what follows, while the monogram
    // takes the first two characters as they stand, "@A".
    QTest::newRow("no @, and @ first")
        << inputs("Acme", {"nobody", "@acme.io"}) << "Acme" << false << "AC" << Token::brand << true << 3 << admin
        << QString() << QStringList{"NO nobody", "@A acme.io"} << QString() << "Nothing yet";
    const QString joining = "You · joining";
    const QString projects = "Northwind's projects, once you join";
    // With a single member who is also the inviter, the chip gives the full name in place of a
    // count. The heads are 1 + 1 = 2.
    QTest::newRow("one member who invited the user")
        << inputs("Northwind", {}, WelcomeStep::join, team(1, "Ada Byron")) << "Northwind" << false << "NO"
        << Token::stBlue << false << 2 << joining << "Ada Byron" << QStringList() << QString() << projects;
    // An offer with no members still has a team chip, with the plural "0 teammates", and the user
    // is the only head.
    QTest::newRow("no members") << inputs("Northwind", {}, WelcomeStep::join, team(0, {})) << "Northwind" << false
                                << "NO" << Token::stBlue << false << 1 << joining << "0 teammates" << QStringList()
                                << QString() << projects;
    // With several members the chip counts them and adds just the first name of the inviter, "Ada"
    // from "Ada Byron".
    QTest::newRow("several members and an inviter")
        << inputs("Northwind", {}, WelcomeStep::join, team(5, "Ada Byron")) << "Northwind" << false << "NO"
        << Token::stBlue << false << 6 << joining << "5 teammates, including Ada" << QStringList() << QString()
        << projects;
    QTest::newRow("one member, no inviter") << inputs("Northwind", {}, WelcomeStep::join, team(1, {})) << "Northwind"
                                            << false << "NO" << Token::stBlue << false << 2 << joining << "1 teammate"
                                            << QStringList() << QString() << projects;
    // This row and the next have the same brand tile but differ in the text on it, so the colour
    // of the initials follows the offer's colour name and can't be worked out from the tile.
    QTest::newRow("unknown colour: brand tile, white initials")
        << inputs("Northwind", {}, WelcomeStep::join, team(2, {}, "st-mauve")) << "Northwind" << false << "NO"
        << Token::brand << false << 3 << joining << "2 teammates" << QStringList() << QString() << projects;
    QTest::newRow("brand colour: dark initials")
        << inputs("Northwind", {}, WelcomeStep::join, team(2, {}, "bg-brand")) << "Northwind" << false << "NO"
        << Token::brand << true << 3 << joining << "2 teammates" << QStringList() << QString() << projects;
}

// Sets one row's inputs and reads the outcome from shown(), the card's content as values, so no
// pixels have to be compared.
void TestWelcome::previewCard()
{
    QFETCH(WelcomePreview::Inputs, in);
    QFETCH(QString, title);
    QFETCH(bool, muted);
    QFETCH(QString, initials);
    QFETCH(Token, tile);
    QFETCH(bool, darkText);
    QFETCH(int, heads);
    QFETCH(QString, you);
    QFETCH(QString, teamChip);
    QFETCH(QStringList, chips);
    QFETCH(QString, more);
    QFETCH(QString, projects);

    WelcomePreview preview(m_styles.colors);
    preview.resize(700, 800);
    preview.setInputs(in);
    const WelcomePreview::Card &card = preview.shown();
    QCOMPARE(card.title, title);
    QCOMPARE(card.titleMuted, muted);
    QCOMPARE(card.initials, initials);
    QCOMPARE(card.tileFill, tile);
    QCOMPARE(card.tileDarkText, darkText);
    QCOMPARE(card.headCount, heads);
    QCOMPARE(card.youText, you);
    // A missing chip is an unset optional. It is read as an empty string here, which is what the
    // rows without a team give.
    QCOMPARE(card.teamText.value_or(QString()), teamChip);
    QStringList names;
    // Monogram and name are joined by a blank, so one string per chip covers both, such as "P1
    // p1".
    for (const WelcomePreview::Invitee &invitee : card.invitees)
        names.append(invitee.monogram + u' ' + invitee.name);
    QCOMPARE(names, chips);
    QCOMPARE(card.more, more);
    QCOMPARE(card.projectsTitle, projects);
    QCOMPARE(card.highlighted, in.step == WelcomeStep::project);
    // The card stands centred in the pane, within its padding.
    const QRect place = preview.cardGeometry();
    // The pane is 700 wide, more than the card needs, so the card has its full 480. Centred, it
    // covers 110 to 589, whose middle is 349, the same as that of 0 to 699.
    QCOMPARE(place.width(), 480);
    QCOMPARE(place.center().x(), preview.rect().center().x());
}

// The fade belongs to the change from loading to a page. It takes time, so its end is waited for,
// while the later checks compare at once: a fade that started again would show as an opacity below
// 1.
void TestWelcome::previewFadesTheCardInAfterLoading()
{
    WelcomePreview preview(m_styles.colors);
    preview.resize(600, 700);
    preview.show();
    preview.setInputs(inputs("Acme", {}, WelcomeStep::loading));
    // While loading the card is fully transparent, though it already has its inputs.
    QCOMPARE(preview.cardOpacity(), 0.0);
    preview.setInputs(inputs("Acme", {}, WelcomeStep::create));
    QTRY_COMPARE(preview.cardOpacity(), 1.0);
    // Typing changes nothing of the fade, and neither does a later step: the card stays.
    preview.setInputs(inputs("Acme Labs", {}, WelcomeStep::create));
    QCOMPARE(preview.cardOpacity(), 1.0);
    preview.setInputs(inputs("Acme Labs", {"ana@acme.io"}, WelcomeStep::invite));
    QCOMPARE(preview.cardOpacity(), 1.0);
    preview.setInputs(inputs("Acme Labs", {"ana@acme.io"}, WelcomeStep::project));
    QCOMPARE(preview.cardOpacity(), 1.0);
    // A narrow pane gives the card its width less the padding.
    preview.resize(400, 700);
    // 400 - 112 = 288, less than the 480 of a wide pane, so the card shrinks with the pane.
    QCOMPARE(preview.cardGeometry().width(), 400 - 112);
}

void TestWelcome::domainCheckLinesKeepTheirColours()
{
    // The box is a button, whose children would take its text colour: the second line
    // stays muted under the ink headline, and a click on either line toggles the box.
    DomainCheck check(m_styles.colors, QStringLiteral("acme.io"));
    check.resize(420, check.sizeHint().height());
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    QLabel *headline = nullptr;
    QLabel *detail = nullptr;
    // The labels are found by their exact wording, so a change of the text makes the null check
    // below fail before either pointer is used.
    for (QLabel *label : check.findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Let anyone with an @acme.io email join"))
            headline = label;
        else if (label->text() == QLatin1String("Colleagues find it as soon as they sign up, no invite needed."))
            detail = label;
    }
    QVERIFY(headline && detail);
    // Both states are tried, since a button's style may colour its text differently when it is
    // checked.
    for (const bool checked : {false, true}) {
        check.setChecked(checked);
        QCOMPARE(headline->palette().color(headline->foregroundRole()), m_styles.colors[Token::ink]);
        QCOMPARE(detail->palette().color(detail->foregroundRole()), m_styles.colors[Token::muted]);
    }
    // The loop ends with the box checked, so one toggle has to clear it. The click goes to the
    // label itself, near its left edge, and counts only if it reaches the box behind.
    QTest::mouseClick(detail, Qt::LeftButton, {}, QPoint(4, detail->height() / 2));
    QVERIFY(!check.isChecked());
}

// The label counts the addresses that are left, not those typed, and drops the number when none is
// left.
void TestWelcome::emailsLeaveOutTheUsersOwnAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QString>("label");
    // Addresses are compared without regard to case, so the capitals don't hide that this one is
    // the user's own.
    QTest::newRow("own address in capitals") << "NORA@vantoly-demo.test, ann@acme.io" << QStringList{"ann@acme.io"}
                                             << "Invite 1 person";
    QTest::newRow("only the own address") << "Nora@Vantoly-Demo.test" << QStringList() << "Invite";
    QTest::newRow("three, one twice") << "a@x.io b@x.io\nA@X.io; c@x.io" << QStringList{"a@x.io", "b@x.io", "c@x.io"}
                                      << "Invite 3 people";
    QTest::newRow("nothing") << "" << QStringList() << "Invite";
}

// Opens the view directly on the invite step with text already typed, and follows the cleaned list
// to the three places that use it: the view, the preview and the button's label.
void TestWelcome::emailsLeaveOutTheUsersOwnAddress()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, emails);
    QFETCH(QString, label);
    Router router;
    // The start value names no workspace. The router is declared first, so it is destroyed after
    // the view that was given it; nora() signs in afresh for every row.
    WelcomeView view(nora(), router, m_styles, nullptr, WelcomeView::Start{WelcomeStep::invite, {}, typed});
    view.resize(1320, 860);
    view.show();
    QCOMPARE(view.step(), WelcomeStep::invite);
    QCOMPARE(view.emails(), emails);
    QCOMPARE(view.previewInputs().emails, emails);
    QCOMPARE(view.primaryButton()->text(), label);
    // Without a workspace of its own nothing is sent, whatever is typed.
    QCOMPARE(view.primaryButton()->isEnabled(), !emails.isEmpty());
    // Called directly, past the button, which is disabled in the rows with no address left.
    view.sendInvites();
    QVERIFY(!view.isBusy());
}

// Goes through a refused join, the way to the create page and back, and a join that succeeds, all
// in one view, so that what one stage leaves behind would show in the next.
void TestWelcome::joiningAsTheDemoPersonWithoutAWorkspace()
{
    Account &account = nora();
    QVERIFY(account.workspaceMembers().isEmpty());
    TestSupport::DemoSession &session = *m_session;
    Router router;
    WelcomeView view(account, router, m_styles, nullptr);
    view.resize(1320, 860);
    // The view is on the loading step from its construction until the offers arrive, which is why
    // the join step is waited for and not compared at once.
    QCOMPARE(view.step(), WelcomeStep::loading);
    view.show();
    QTRY_COMPARE(view.step(), WelcomeStep::join);
    QVERIFY(view.progress()->isHidden());
    QCOMPARE(view.title()->text(), QStringLiteral("Welcome, Nora. Your team is here."));

    // Both offers: the invitation and the workspace open to the company's domain.
    QMap<QString, JoinRow *> rows;
    // A map sorts its keys, so the names can be compared whatever order the rows have on screen.
    for (JoinRow *row : view.joinRows())
        rows.insert(row->workspace().name, row);
    QCOMPARE(rows.keys(), (QStringList{"Side Studio", "Vantoly Demo"}));
    QCOMPARE(rows["Side Studio"]->detailText(), QStringLiteral("Maya Lindqvist invited you · 2 members"));
    // Just the start is compared; the text after the dot is left open.
    QVERIFY(rows["Vantoly Demo"]->detailText().startsWith(QStringLiteral("Open to everyone at @vantoly-demo.test · ")));
    QVERIFY(view.preview()->isVisible());
    // With several offers the preview starts on the first one.
    QVERIFY(view.previewInputs().team == view.joinable().first());

    // A refused join says why under the rows; every button is enabled again.
    session.server().exec(QStringLiteral("UPDATE workspace_invites SET accepted_at = 1 WHERE email = 'nora@vantoly-demo.test'"));
    // The row was offered before the invitation was marked as accepted on the server, so the
    // button is still there and the refusal comes from the server.
    rows["Side Studio"]->joinButton()->click();
    // Checked right after the click, before any answer can have been handled: the chosen row shows
    // that it is busy and the other is disabled, so a second join can't start alongside.
    QVERIFY(rows["Side Studio"]->joinButton()->isBusy());
    QVERIFY(!rows["Vantoly Demo"]->joinButton()->isEnabled());
    QTRY_VERIFY(view.failure());
    QCOMPARE(*view.failure(), QStringLiteral("Couldn't join: That workspace isn't open to you."));
    QVERIFY(rows["Vantoly Demo"]->joinButton()->isEnabled());

    // The note belongs to its page: the create page starts without it.
    view.textButton("Or create a new workspace")->click();
    QCOMPARE(view.step(), WelcomeStep::create);
    QVERIFY(!view.failure());
    QVERIFY(view.progress()->isVisible());
    view.textButton("Back to your invitations")->click();
    QCOMPARE(view.step(), WelcomeStep::join);

    // Joining by the domain reaches the account: the root view then leaves the flow.
    QPointer<WelcomeView> guard(&view);
    // The rows are asked for again, as the page has been left and entered since the map was
    // filled.
    for (JoinRow *row : view.joinRows()) {
        if (row->workspace().name == QLatin1String("Vantoly Demo"))
            row->joinButton()->click();
    }
    // The members arrive while the account may still be loading, so the end of the load is waited
    // for as well before the final state is judged.
    QTRY_VERIFY(!account.workspaceMembers().isEmpty());
    QTRY_VERIFY(!account.loading());
    QVERIFY(!view.failure());
    QVERIFY(!router.welcoming());
}

// Separates the join from the reload after it: once the server has taken the join, a failed load
// must offer another load and not another join.
void TestWelcome::aJoinWhoseReloadFailsSaysSoAndReloadsAgain()
{
    Account &account = nora();
    TestSupport::DemoSession &session = *m_session;
    Router router;
    WelcomeView view(account, router, m_styles, nullptr);
    view.resize(1320, 860);
    view.show();
    QTRY_COMPARE(view.step(), WelcomeStep::join);
    // The join goes through; every load of the account after it fails.
    session.server().exec(QStringLiteral("ALTER TABLE profiles RENAME TO profiles_away"));
    view.joinRows().first()->joinButton()->click();
    // Allows ten seconds in place of the macro's usual five. The first half of the condition keeps
    // an unset failure from being dereferenced.
    QTRY_VERIFY_WITH_TIMEOUT(view.failure() && view.failure()->startsWith("Joined, but your workspaces didn't load: "),
                             10000);
    QAbstractButton *again = view.textButton("Try again");
    QVERIFY(again && again->isVisible());
    // The join has gone through already, so the rows stay disabled although an error is shown.
    for (JoinRow *row : view.joinRows())
        QVERIFY(!row->joinButton()->isEnabled());

    // The name has to be back before the button is pressed, or the second load fails like the
    // first. Later tests load profiles from this database too.
    session.server().exec(QStringLiteral("ALTER TABLE profiles_away RENAME TO profiles"));
    again->click();
    QTRY_VERIFY(!account.workspaceMembers().isEmpty());
    QTRY_VERIFY(!view.failure());
}

// Follows a new user through all the steps in one view: naming, creating, inviting, copying the
// links, and then both ways out of the project step.
void TestWelcome::aNewAccountCreatesInvitesAndStarts()
{
    TestSupport::DemoSession &session = *m_session;
    const QString password = QStringLiteral("lime and ink 7");
    // The address matters to what follows: the domain acme-labs.test gives the suggested name
    // "Acme Labs" and the domain stored with the workspace, and the part before the @ gives the
    // name in the greeting.
    session.server().createUser(QStringLiteral("fresh@acme-labs.test"), password);
    await(Backend::db().auth().signIn(QStringLiteral("fresh@acme-labs.test"), password));
    Account account(Backend::db());
    account.watch();
    // Watching starts the load in the background, so the view is built once both the account and
    // the user's own record are there.
    QTRY_VERIFY(account.loaded() && account.me());

    Router router;
    WelcomeView view(account, router, m_styles, nullptr);
    view.resize(1320, 860);
    view.show();
    // Nothing offered: the flow opens on the create page, markers and no note.
    QTRY_COMPARE(view.step(), WelcomeStep::create);
    QVERIFY(view.progress()->isVisible());
    QVERIFY(!view.failure());
    QVERIFY(!view.textButton("Back to your invitations"));
    QCOMPARE(view.title()->text(), QStringLiteral("Welcome, fresh. Name your workspace."));
    QCOMPARE(view.nameField()->text(), QStringLiteral("Acme Labs"));
    QVERIFY(view.domainCheck() && view.domainCheck()->isChecked());
    QCOMPARE(view.previewInputs().name, QStringLiteral("Acme Labs"));

    // A cleared name stays cleared; blanks are no name.
    view.nameField()->selectAll();
    // The suggestion is selected and deleted, which leaves the field empty; it must not be filled
    // in again by itself.
    QTest::keyClick(view.nameField(), Qt::Key_Delete);
    QVERIFY(!view.primaryButton()->isEnabled());
    QTest::keyClicks(view.nameField(), "  ");
    // Return in the field is a second way to create, beside the button, and has to refuse a name
    // of blanks as well.
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    QVERIFY(!view.isBusy());
    // Typed after the two blanks, so the field now holds "  Acme Labs". The stored name is
    // compared further down without them, which shows that they are trimmed on creation.
    QTest::keyClicks(view.nameField(), "Acme Labs");
    QVERIFY(view.primaryButton()->isEnabled());

    // Creating holds the flow on screen through the invite step.
    view.primaryButton()->click();
    // The flow is busy at once on the click, and the router is already told to stay in the flow,
    // before the new workspace can reach the account.
    QVERIFY(view.isBusy());
    QVERIFY(router.welcoming());
    view.createWorkspace(); // a second start while one runs does nothing
    QTRY_COMPARE(view.step(), WelcomeStep::invite);
    QVERIFY(view.workspaceId());
    const QList<Workspace> workspaces = account.workspaces();
    // Looked up by the id the view reports and not by position, so the order of the account's list
    // doesn't matter.
    const auto made = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                   [&view](const Workspace &workspace) { return workspace.id == view.workspaceId(); });
    QVERIFY(made != workspaces.cend());
    QCOMPARE(made->name, QStringLiteral("Acme Labs"));
    QCOMPARE(made->allowed_domain.value_or(QString()), QStringLiteral("acme-labs.test"));
    // The account has a workspace now, which would otherwise end the flow; the router's flag is
    // what keeps the invite step on screen.
    QVERIFY(router.welcoming());
    QVERIFY(!view.isBusy());

    // Two addresses invited; the server e-mails nobody, so each has a link to copy.
    view.emailsField()->insertPlainText("ana@acme-labs.test, FRESH@acme-labs.test\nbo@elsewhere.test");
    // Three addresses are typed, but FRESH@acme-labs.test is the user's own in capitals, so two
    // count.
    QCOMPARE(view.primaryButton()->text(), QStringLiteral("Invite 2 people"));
    view.primaryButton()->click();
    // The results and the end of the busy state are waited for separately, as one may come before
    // the other.
    QTRY_VERIFY(view.invited());
    QTRY_VERIFY(!view.isBusy());
    QCOMPARE(view.invited()->size(), 2);
    QCOMPARE(view.copyButtons().size(), 2);
    QVERIFY(view.copyButtons().at(0) && view.copyButtons().at(1));
    QVERIFY(view.resultsNote()->text().startsWith(QStringLiteral("Vantoly couldn't email everyone")));
    // The second button is pressed, not the first, to show that each one copies the link at its
    // own index.
    view.copyButtons().at(1)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), view.invited()->at(1).link->toString());
    QVERIFY(view.copyAllButton());
    QVERIFY(!view.copyAllButton()->icon().isNull()); // its symbol before the label
    view.copyAllButton()->click();
    // Copying everything gives one line per person, the address, a colon and the link, so two
    // invitations make two lines.
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("ana@acme-labs.test: ") + view.invited()->at(0).link->toString());
    QCOMPARE(view.previewInputs().emails, (QStringList{"ana@acme-labs.test", "bo@elsewhere.test"}));

    // With the results on screen the same button no longer sends but goes on. The step changes
    // within the click, so nothing is waited for.
    view.primaryButton()->click();
    QCOMPARE(view.step(), WelcomeStep::project);
    QVERIFY(router.welcoming());
    QCOMPARE(view.composer()->workspaceId(), view.workspaceId());
    view.composer()->setUpLink()->click();
    QVERIFY(view.newProjectForm() && view.newProjectForm()->isVisible());
    // The form is dismissed before the flow goes on. The view lets go of it some time after the
    // rejection, hence the wait.
    view.newProjectForm()->reject();
    QTRY_VERIFY(!view.newProjectForm());
    view.textButton("Look around first")->click();
    QVERIFY(!router.welcoming());

    // A project started from the composer opens, and the flow gives way to its desk.
    router.setWelcoming(true);
    // The previous check left the flow, so it is switched on again above; otherwise the last check
    // would pass without the composer having done anything.
    QTest::keyClicks(view.composer()->promptField(), "A recipe box for families");
    view.composer()->start();
    QTRY_VERIFY(router.project());
    QCOMPARE(router.project()->workspaceId, view.workspaceId());
    QVERIFY(!router.welcoming());
    // Ends the watch begun above while the account still exists; it is a local and goes at the end
    // of the test.
    account.cancelWatch();
}

// Three arrangements follow from the width: the whole address at the size hint, a cut one from a
// pixel below it, and the button alone at the minimum.
void TestWelcome::accountGroupFitsItsWidth()
{
    WelcomeAccountGroup group(m_styles, QStringLiteral("someone.with.a.long.name@a-company.example"));
    group.show();
    const int whole = group.sizeHint().width();
    group.resize(whole, 20);
    QCOMPARE(group.arrangement(), WelcomeAccountGroup::Arrangement::whole);
    QCOMPARE(group.shownEmail(), QStringLiteral("someone.with.a.long.name@a-company.example"));
    group.resize(whole - 1, 20);
    QCOMPARE(group.arrangement(), WelcomeAccountGroup::Arrangement::cut);
    // U+2026 is the ellipsis that marks the cut address.
    QVERIFY(group.shownEmail().contains(QChar(0x2026)));
    group.resize(group.minimumSizeHint().width(), 20);
    QCOMPARE(group.arrangement(), WelcomeAccountGroup::Arrangement::buttonOnly);
    QCOMPARE(group.shownEmail(), QString());
}

// The first name is one word of 56 letters with no blank to wrap at, so a layout that breaks only
// between words would push the column past the edge of the view.
void TestWelcome::aLongFirstNameKeepsToTheColumn()
{
    TestSupport::DemoSession &session = *m_session;
    const QString password = QStringLiteral("lime and ink 7");
    const QString first = QStringLiteral("bartholomewmaximilianalexandervonwittelsbachhohenzollern");
    // A domain no workspace takes members from, so nothing is offered and the flow opens on the create page.
    const QString email = first + QStringLiteral("@long-names.test");
    session.server().createUser(email, password);
    await(Backend::db().auth().signIn(email, password));
    Account account(Backend::db());
    account.watch();
    QTRY_VERIFY(account.loaded() && account.me());

    Router router;
    WelcomeView view(account, router, m_styles, nullptr);
    view.resize(900, 700);
    view.show();
    QTRY_COMPARE(view.step(), WelcomeStep::create);
    QVERIFY(view.title()->text().contains(first));
    // The name breaks inside itself; the title, the field and the button stay in the view.
    for (QWidget *widget : {static_cast<QWidget *>(view.title()), static_cast<QWidget *>(view.nameField()),
                            static_cast<QWidget *>(view.primaryButton())}) {
        // Position and width are meaningful only once the widget is shown, so that is waited for
        // before measuring.
        QTRY_VERIFY(widget->isVisible());
        // A point at x = width() lies just past the widget's last pixel, so a value equal to the
        // view's width still means that it fits exactly.
        QVERIFY2(widget->mapTo(&view, QPoint(widget->width(), 0)).x() <= view.width(),
                 qPrintable(QStringLiteral("%1 ends at %2").arg(QString::fromLatin1(widget->metaObject()->className()))
                                .arg(widget->mapTo(&view, QPoint(widget->width(), 0)).x())));
    }
    // The layout settles on a posted request; under a slow build it can still be pending here.
    QTRY_VERIFY(view.title()->height() >= view.title()->heightForWidth(view.title()->width()));
    account.cancelWatch();
}

// Signing out goes through the shared session's account. The demo tests after this one call
// nora(), which signs in again, so they don't depend on what this leaves.
void TestWelcome::notYouSignsOut()
{
    Account &account = nora();
    Router router;
    WelcomeView view(account, router, m_styles, nullptr);
    view.resize(900, 600);
    view.show();
    // Narrow windows show no preview.
    QVERIFY(!view.preview()->isVisible());
    view.accountGroup()->notYou()->click();
    // The sign-out finishes after the click has returned, so the phase is waited for.
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);
}

// Supplies main(), which creates the application object before the tests run. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
