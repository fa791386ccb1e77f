/*
 * Drives the sign-in screen and its brand panel with real key presses and clicks, against a local
 * server that is started once and holds one account. Before each test function or data row a new
 * client, account and view are built and the account is brought to the signed-out phase, so a test
 * that signs in leaves nothing for the next. Links never reach a browser: a handler for https
 * collects the addresses instead. Sign-in runs asynchronously, so tests read the busy state
 * straight after the key press and then wait for the outcome.
 */
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "../../support/closed_port.h"
#include "../../support/coro_wait.h"
#include "platform/hosted/backend_error.h"
#include "local_server.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"
#include "views/controls/painted_button.h"
#include "views/signin/brand_panel.h"
#include "views/signin/sign_in_styles.h"
#include "views/signin/sign_in_view.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Given to the one account the server knows, and typed wherever a sign-in has to get past the
// password check.
const QString password = QStringLiteral("lime and ink 7");

//! Catches the addresses the screen hands to the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // One catcher serves the whole run, so the list keeps growing until a test clears it.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by name, from the string given to setUrlHandler, so it has to
    // stay a slot that takes a QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// Visibility is asked relative to root: a label hidden by the current layout is left out, even
// though findChildren reaches it at any depth. Callers compare whole label texts, not parts of
// them.
QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// QtTest calls the private slots in the order declared here, with init() and cleanup() around each
// function, or around each row where a _data function supplies rows.
class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void layoutByWidth_data();
    void layoutByWidth();
    void buttonNeedsBothFields_data();
    void buttonNeedsBothFields();
    void wrongPasswordShowsTheSentence();
    void returnMovesOnThenSignsIn();
    void otherFailuresShowTheirOwnText();
    void siteLinks_data();
    void siteLinks();
    void linksOpenTheSitePages();
    void brandPanelGivesUpFooterThenSteps();
    void gridLines_data();
    void gridLines();
    void grabs();

private:
    void type(QLineEdit *field, const QString &text);

    // Handed to the server as its folder. Declared before m_server, so it is removed only after
    // the server is destroyed.
    QTemporaryDir m_dir;
    Server::LocalServer m_server;
    // These first values are built before initTestCase() registers the bundled fonts, which is why
    // it builds both sets of styles again.
    Styles m_light = Styles::build(Appearance::light);
    SignInStyles m_lightSignIn = SignInStyles::build(Appearance::light);
    // The order follows the dependencies: the account is built on the client, the view on the
    // account. Implicit destruction would run the other way round, as cleanup() does.
    std::unique_ptr<Hosted::Client> m_client;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<SignInView> m_view;
    UrlCatcher m_urls;
};

void TestSignIn::initTestCase()
{
    Fonts::registerBundled();
    m_light = Styles::build(Appearance::light);
    m_lightSignIn = SignInStyles::build(Appearance::light);
    // A failed check returns from initTestCase(), and QtTest then skips the tests, so the server
    // never starts without its folder.
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    m_server.createUser("ann@acme.test", password, {"Ann Archer", "Ann", "AA", "lime", "Product owner"});
    // The address is read back from the server after start(). The site ends in a slash here, which
    // linksOpenTheSitePages() expects to see joined to "login" without a second one.
    Backend::configureForTesting(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                                 QUrl("https://vantoly.test/"));
    // The handler is global to the process and covers https only; an http address would still go
    // to the system.
    QDesktopServices::setUrlHandler("https", &m_urls, "open");
}

// Removes the global handler while m_urls, the object it points to, still exists.
void TestSignIn::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("https");
}

// watch() settles the phase asynchronously, so the test waits for signedOut before it builds the
// view. The storage is new each time; with a session left over from returnMovesOnThenSignsIn() the
// phase would not get there.
void TestSignIn::init()
{
    m_client = std::make_unique<Hosted::Client>(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                                                std::make_unique<Hosted::MemoryStorage>());
    m_account = std::make_unique<Account>(*m_client);
    m_account->watch();
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    m_view = std::make_unique<SignInView>(*m_account, m_light, m_lightSignIn);
    m_view->resize(1320, 860);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// Takes things down from the top: the view uses the account, and the account uses the client.
void TestSignIn::cleanup()
{
    m_view.reset();
    m_account.reset();
    m_client.reset();
}

// Replaces what the field holds, because the first key overwrites the selection. An empty text
// would send no key at all and leave the old content, so that case deletes the selection with
// Backspace.
void TestSignIn::type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// 1024 is the first wide width. Wide, the form column takes a little under 48 percent of the
// window (629 of 1320, 488 of 1024); one pixel below, it takes the full 1023.
void TestSignIn::layoutByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("column");

    QTest::newRow("default window") << 1320 << true << 629;
    QTest::newRow("exactly 1024") << 1024 << true << 488;
    QTest::newRow("1023 is narrow") << 1023 << false << 1023;
    QTest::newRow("smallest window") << 900 << false << 900;
}

void TestSignIn::layoutByWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, column);

    m_view->resize(width, 860);
    // Lets the pending layout work run, so that the widths and visibility read below belong to the
    // new size.
    QApplication::processEvents();
    QCOMPARE(m_view->isWide(), wide);
    QCOMPARE(m_view->brandPanel()->isVisible(), wide);
    // The narrow screen carries the headline as a line over "Welcome back".
    QCOMPARE(m_view->narrowHeadline()->isVisible(), !wide);
    QCOMPARE(labelTexts(m_view.get()).contains("RELEASE OUT."), !wide);
    QCOMPARE(m_view->formColumn()->width(), column);
    QVERIFY(labelTexts(m_view.get()).contains("Welcome back"));
}

// Filled means not empty: three spaces enable the button, and it is left to the sign-in itself to
// refuse them.
void TestSignIn::buttonNeedsBothFields_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("no password") << "ann@acme.test" << "" << false;
    QTest::newRow("no email") << "" << "secret" << false;
    QTest::newRow("only spaces count as filled") << "   " << "secret" << true;
    QTest::newRow("both filled") << "ann@acme.test" << "secret" << true;
}

void TestSignIn::buttonNeedsBothFields()
{
    QFETCH(QString, email);
    // Hides the file's own password constant, so the rows' "secret" is typed. That is not the
    // account's password, so the enabled rows end in a refusal rather than a sign-in.
    QFETCH(QString, password);
    QFETCH(bool, enabled);

    type(m_view->emailField(), email);
    type(m_view->passwordField(), password);
    QCOMPARE(m_view->signInButton()->isEnabled(), enabled);

    // Return in the password field starts a sign-in only when the button could.
    QTest::keyClick(m_view->passwordField(), Qt::Key_Return);
    // Read without waiting, as the view turns busy within the key press. The wait after it lets
    // the request end before cleanup() destroys the view.
    QCOMPARE(m_view->isBusy(), enabled);
    QTRY_VERIFY(!m_view->isBusy());
}

void TestSignIn::wrongPasswordShowsTheSentence()
{
    // A new view starts with the keyboard in the email field, so a user can type at once.
    QCOMPARE(m_view->focusWidget(), m_view->emailField());
    QTest::keyClicks(m_view->emailField(), "ann@acme.test");
    type(m_view->passwordField(), "not the password");
    QSignalSpy errors(m_view.get(), &SignInView::errorChanged);

    // Return on the focused button signs in, as a click does.
    m_view->signInButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view->signInButton(), Qt::Key_Return);
    QVERIFY(m_view->isBusy());
    QVERIFY(!m_view->signInButton()->isEnabled());
    // A second press while busy starts nothing.
    QTest::keyClick(m_view->passwordField(), Qt::Key_Return);

    QTRY_VERIFY(!m_view->isBusy());
    QCOMPARE(m_view->error(), "That email and password don't match.");
    QVERIFY(labelTexts(m_view.get()).contains("That email and password don't match."));
    // One signal covers the whole attempt: starting it with no error showing announced nothing,
    // and the Return pressed while busy brought no second failure.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(m_view->emailField()->text(), "ann@acme.test");
    QCOMPARE(m_view->passwordField()->text(), "not the password");
    QVERIFY(m_view->signInButton()->isEnabled());

    // Editing keeps the sentence; the next attempt clears it as it starts.
    QTest::keyClick(m_view->passwordField(), Qt::Key_Backspace);
    QCOMPARE(m_view->error(), "That email and password don't match.");
    QTest::keyClick(m_view->passwordField(), Qt::Key_Return);
    // Checked before the event loop can deliver the answer. Without it, the wait below could pass
    // on the sentence left from the first attempt.
    QCOMPARE(m_view->error(), std::nullopt);
    QVERIFY(!labelTexts(m_view.get()).contains("That email and password don't match."));
    QTRY_COMPARE(m_view->error(), "That email and password don't match.");
    QCOMPARE(m_account->phase(), Account::Phase::signedOut);
}

// The account has no space before its address, yet signing in works, so the leading space typed
// here is dropped on the way. Return in the email field only moves on to the password.
void TestSignIn::returnMovesOnThenSignsIn()
{
    QTest::keyClicks(m_view->emailField(), " ann@acme.test");
    QTest::keyClick(m_view->emailField(), Qt::Key_Return);
    QVERIFY(!m_view->isBusy());
    QCOMPARE(m_view->focusWidget(), m_view->passwordField());
    QTest::keyClicks(m_view->focusWidget(), password);
    QTest::keyClick(m_view->focusWidget(), Qt::Key_Return);
    QVERIFY(m_view->isBusy());
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedIn);
    // The phase and the busy state are waited for separately, so the test does not depend on which
    // of them changes first.
    QTRY_VERIFY(!m_view->isBusy());
    QCOMPARE(m_view->error(), std::nullopt);
}

// The expected sentence is not written out. The same sign-in is first made directly on the
// account, its failure is turned into text by Account::signInFailure(), and the view must then
// show that text and not the one for a wrong password.
void TestSignIn::otherFailuresShowTheirOwnText()
{
    const TestSupport::ClosedPort closed;
    Hosted::Client nowhere(closed.url(),
                           QString::fromLatin1(m_server.anonKey()), std::make_unique<Hosted::MemoryStorage>());
    Account offline(nowhere);
    const auto failure = TestSupport::failure<Hosted::BackendError>(offline.signIn("ann@acme.test", password));
    // The failure is dereferenced next, so an attempt that did not fail with a BackendError has to
    // stop the test here.
    QVERIFY(failure);
    const QString expected = Account::signInFailure(*failure);
    QVERIFY(!expected.isEmpty());
    QVERIFY(expected != "That email and password don't match.");

    SignInView view(offline, m_light, m_lightSignIn);
    view.resize(1320, 860);
    view.show();
    type(view.emailField(), "ann@acme.test");
    type(view.passwordField(), password);
    QTest::mouseClick(view.signInButton(), Qt::LeftButton);
    QTRY_VERIFY(!view.isBusy());
    QCOMPARE(view.error(), expected);
}

// The page is joined below the site's own path: "/site/" gives "/site/login", and a site with no
// path at all still gets the slash before "login". The mode becomes the query.
void TestSignIn::siteLinks_data()
{
    QTest::addColumn<QUrl>("site");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QUrl>("link");

    QTest::newRow("bare host") << QUrl("https://vantoly.test") << "forgot"
                               << QUrl("https://vantoly.test/login?mode=forgot");
    QTest::newRow("trailing slash") << QUrl("https://vantoly.test/") << "signup"
                                    << QUrl("https://vantoly.test/login?mode=signup");
    QTest::newRow("site under a path") << QUrl("http://127.0.0.1:54321/site/") << "signup"
                                       << QUrl("http://127.0.0.1:54321/site/login?mode=signup");
}

void TestSignIn::siteLinks()
{
    QFETCH(QUrl, site);
    QFETCH(QString, mode);
    QFETCH(QUrl, link);
    QCOMPARE(SignInView::siteLink(site, mode), link);
}

void TestSignIn::linksOpenTheSitePages()
{
    m_urls.urls.clear();
    QTest::mouseClick(m_view->forgotLink(), Qt::LeftButton);
    QTest::mouseClick(m_view->signUpLink(), Qt::LeftButton);
    QCOMPARE(m_urls.urls, QList<QUrl>({QUrl("https://vantoly.test/login?mode=forgot"),
                                       QUrl("https://vantoly.test/login?mode=signup")}));
    QVERIFY(!m_view->isBusy());

    // From the keyboard: each link shows where the keyboard is, and Return opens it; a
    // click leaves no mark.
    m_urls.urls.clear();
    for (QAbstractButton *link : {m_view->forgotLink(), m_view->signUpLink()}) {
        // The view hands out its links as plain buttons; whether the focus mark is drawn is known
        // only to PaintedButton.
        auto *painted = qobject_cast<PaintedButton *>(link);
        QVERIFY(painted);
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(!painted->showsFocus());
        link->setFocus(Qt::TabFocusReason);
        QVERIFY(painted->showsFocus());
        QTest::keyClick(link, Qt::Key_Return);
    }
    const QUrl forgot("https://vantoly.test/login?mode=forgot");
    const QUrl signUp("https://vantoly.test/login?mode=signup");
    // Each link is opened twice in its turn of the loop, first by the click and then by Return, so
    // the addresses come in pairs.
    QCOMPARE(m_urls.urls, QList<QUrl>({forgot, forgot, signUp, signUp}));
}

void TestSignIn::brandPanelGivesUpFooterThenSteps()
{
    QWidget host;
    host.resize(660, 2000);
    // The host is the parent and deletes the panel, so the reference needs no delete of its own.
    auto &panel = *new BrandPanel(m_lightSignIn.panel, &host);
    host.show();
    QList<BrandPanel::Variant> seen;
    // Shrinks the panel from 2000 to 200 in steps of 10 and notes the variant only when it
    // changes. A variant that came back at a smaller height would add a fourth entry and fail the
    // comparison.
    for (int height = 2000; height >= 200; height -= 10) {
        panel.resize(660, height);
        if (seen.isEmpty() || seen.last() != panel.variant())
            seen.append(panel.variant());
    }
    QCOMPARE(seen, QList<BrandPanel::Variant>({BrandPanel::Variant::stepsAndFooter, BrandPanel::Variant::steps,
                                               BrandPanel::Variant::headline}));

    // The loop ended at height 200 with the headline alone, so this also shows that the steps and
    // the footer return when there is room again.
    panel.resize(660, 2000);
    const QStringList texts = labelTexts(&panel);
    QVERIFY(panel.variant() == BrandPanel::Variant::stepsAndFooter);
    for (const QString number : {"01", "02", "03", "04"})
        QVERIFY2(texts.contains(number), qPrintable(number));
    QVERIFY(texts.contains("IDEA TO RELEASE, IN ONE LOOP"));
}

// Both ends count: 144 is 3 x 48 and gets a line at 144, while 150 stops there because the next
// line would be at 192. A length of 47 keeps the line at 0.
void TestSignIn::gridLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("a multiple of 48 has a line on its edge") << 144 << QList<int>{0, 48, 96, 144};
    QTest::newRow("otherwise the last multiple before it") << 150 << QList<int>{0, 48, 96, 144};
    QTest::newRow("shorter than a step") << 47 << QList<int>{0};
}

void TestSignIn::gridLines()
{
    QFETCH(int, length);
    QFETCH(QList<int>, lines);
    QCOMPARE(BrandPanel::gridLines(length, 48), lines);
}

void TestSignIn::grabs()
{
    // Pictures for a person to look at: VANTOLY_GRABS names the folder.
    const QString folder = qEnvironmentVariable("VANTOLY_GRABS");
    if (folder.isEmpty())
        QSKIP("VANTOLY_GRABS is not set");
    const Styles dark = Styles::build(Appearance::dark);
    const SignInStyles darkSignIn = SignInStyles::build(Appearance::dark);
    // Holds pointers only; the styles they point to are members or locals that outlive the loop.
    struct Look
    {
        const char *name;
        const Styles *styles;
        const SignInStyles *signIn;
    };
    for (const auto &[name, styles, signIn] : {Look{"light", &m_light, &m_lightSignIn}, Look{"dark", &dark, &darkSignIn}}) {
        SignInView view(*m_account, *styles, *signIn);
        view.show();
        for (const auto &[layout, size] : {std::pair{"wide", QSize(1320, 860)}, std::pair{"narrow", QSize(900, 700)}}) {
            view.resize(size);
            QApplication::processEvents();
            // The names combine layout and look, as in sign-in-wide-light.png. The save is
            // checked, so a folder that does not exist fails the test.
            QVERIFY(view.grab().save(QDir(folder).filePath(QStringLiteral("sign-in-%1-%2.png").arg(layout, name))));
        }
        // The loop above ended at 900 by 700, so the busy and error pictures show the narrow
        // layout. The wrong password keeps the shared account signed out for the dark round.
        type(view.emailField(), "ann@acme.test");
        type(view.passwordField(), "wrong");
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        QVERIFY(view.grab().save(QDir(folder).filePath(QStringLiteral("sign-in-busy-%1.png").arg(name))));
        QTRY_VERIFY(view.error());
        QVERIFY(view.grab().save(QDir(folder).filePath(QStringLiteral("sign-in-error-%1.png").arg(name))));
    }
}

// Both Q_OBJECT classes are defined in this .cpp, so the generated moc code has to be included
// after them.
QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
