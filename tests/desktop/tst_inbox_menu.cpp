// The tray's panel against the local server: what it lists for a signed-out user, one
// without drafts, one with a draft and one with many; approving, opening a draft, and
// the commands.
#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "desktop/inbox_menu.h"
#include "desktop/mac_app.h"
#include "desktop/menu_bar_label.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "support/coro_wait.h"
#include "support/draft_rows.h"
#include "support/server_fixture.h"
#include "support/test_session.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::agentDraft;
using TestSupport::await;
using TestSupport::markdownFile;

namespace {

// The three accounts made in initTestCase share it, so signInAs needs only an address.
const QString password = QStringLiteral("a long enough password");

// Gathers the labels under the widget that aren't hidden. isVisibleTo asks whether a label would
// show if its window did, so hidden labels are left out without the result depending on the window
// being on screen.
QStringList texts(const QWidget *widget)
{
    QStringList result;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisibleTo(widget->window()))
            result.append(label->text());
    }
    return result;
}

} // namespace

// One server, one session and one MacApp are set up in initTestCase and serve every test, while
// each test builds its own InboxMenu. Rows changed on the server stay changed, and Qt Test runs
// the slots in the order declared here. So bodyByAccount, which counts 1 draft for Carl and 12 for
// Ann, has to come before the tests that approve them.
class TestInboxMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void bodyByAccount_data();
    void bodyByAccount();
    void approveTurnsIntoASpinnerThenTheRowGoes();
    void aFailedApprovalKeepsTheRowAndShowsTheError();
    void clickingARowOpensTheDraft();
    void commands();
    void trayTextsAndGlyph();
    void trayBadgeShowsTheWholeNumber();

private:
    // Leaves the shared session signed in as this user with the inbox running, or signed out with
    // the inbox stopped when the address is empty.
    void signInAs(const QString &email);
    std::unique_ptr<InboxMenu> makeMenu();

    QTemporaryDir m_folder;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Declared before m_theme, which is given its address: members are destroyed in reverse order,
    // so the theme goes first. The same holds for m_network and m_images, and for m_session and
    // m_router before m_mac.
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
    QNetworkAccessManager m_network;
    std::unique_ptr<ImageCache> m_images;
    std::unique_ptr<Session> m_session;
    Account *m_account = nullptr; // the session's
    Router m_router;
    std::unique_ptr<MacApp> m_mac;
    // The window ids MacApp asked to open, in order; no real window is opened.
    QStringList m_opened;
    // Not reset by cleanup; only commands() clicks the quit row and reads this.
    int m_quits = 0;
    QString m_shop, m_solo;
};

void TestInboxMenu::initTestCase()
{
    // Comes first because setPath doesn't affect QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_images = std::make_unique<ImageCache>(&m_network);
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    const QString ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    const QString carl = m_server->createUser(QStringLiteral("carl@example.com"), password);
    m_server->createUser(QStringLiteral("dee@example.com"), password);
    m_shop = m_server->createProject(ann, QStringLiteral("Shop"));
    m_solo = m_server->createProject(carl, QStringLiteral("Solo"));
    QJsonArray files{markdownFile(m_solo, "only", "Only.md")};
    QJsonArray versions{agentDraft(m_solo, "only", 12, QString())};
    // Ids run from d00 to d11 and names from Doc 00.md to Doc 11.md, padded to two digits. Odd
    // numbers get a note long enough to wrap, so the list mixes rows with and without one.
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'));
        files.append(markdownFile(m_shop, id, QStringLiteral("Doc %1.md").arg(i, 2, 10, QLatin1Char('0'))));
        versions.append(agentDraft(m_shop, id, 1, i % 2 ? QStringLiteral("A note long enough to need a second line in the panel, "
                                                                     "and then some more words to be sure of it.")
                                                     : QString()));
    }
    m_server->insertRows(QStringLiteral("files"), files);
    m_server->insertRows(QStringLiteral("file_versions"), versions);

    // Done before the session is made, so that it starts out against the local server.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    m_session = TestSupport::makeSession();
    m_account = &m_session->account();
    m_account->watch();
    // The phase settles only once the event loop has run, so this waits before MacApp is built on
    // the session.
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    m_mac = std::make_unique<MacApp>(*m_session, m_router);
    m_mac->setOpenWindow([this](const QString &id) { m_opened.append(id); });
}

// Runs after each test and each data row. Clearing the router means a project or target found
// later was set by that test. The account stays signed in; signInAs deals with that.
void TestInboxMenu::cleanup()
{
    m_opened.clear();
    m_router.setProject(std::nullopt);
    m_router.setTarget(std::nullopt);
}

void TestInboxMenu::signInAs(const QString &email)
{
    // The inbox is stopped while its account is still signed in, before the sign-out below.
    m_mac->inbox().stop();
    if (m_account->phase() == Account::Phase::signedIn) {
        await(m_account->signOut());
        QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    }
    if (email.isEmpty())
        return;
    await(m_account->signIn(email, password));
    // The inbox is started only on an account that has finished loading.
    QTRY_VERIFY(m_account->loaded());
    m_mac->inbox().start(*m_account);
    // Settled before the test goes on, so that no subscription is left waiting at the end.
    QTRY_COMPARE(m_mac->inbox().channel()->status(), Hosted::RealtimeChannel::Status::Subscribed);
}

// The caller owns the menu and keeps it in a local, so it is gone before the session and MacApp it
// refers to. It is shown at once because isVisible() is false for children of a window that isn't
// shown. Quitting only counts, so the test program keeps running.
std::unique_ptr<InboxMenu> TestInboxMenu::makeMenu()
{
    auto menu = std::make_unique<InboxMenu>(*m_mac, *m_theme, m_images.get(), [this] { ++m_quits; });
    menu->show();
    return menu;
}

void TestInboxMenu::bodyByAccount_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("drafts");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("signed out") << QString() << 0 << QStringList{"Sign in to see what's waiting for you."};
    QTest::newRow("nothing waiting") << "dee@example.com" << 0
                                     << QStringList{"Nothing to sign off",
                                                    "Drafts that need you show up here, and you'll get a notification."};
    // No singular form, and the version follows the letter v directly.
    QTest::newRow("one") << "carl@example.com" << 1 << QStringList{"1 waiting", "Only.md", "v12 by Vantoly · Solo"};
    QTest::newRow("many") << "ann@example.com" << 12 << QStringList{"12 waiting", "Doc 00.md", "v1 by Vantoly · Shop"};
}

void TestInboxMenu::bodyByAccount()
{
    QFETCH(QString, email);
    QFETCH(int, drafts);
    QFETCH(QStringList, shown);

    signInAs(email);
    // With drafts expected there is a count to wait for. With none, the count is right from the
    // start, so a fixed pause gives a wrong draft time to turn up. Signed out, the inbox is
    // stopped and there is nothing to wait for.
    if (drafts > 0)
        QTRY_COMPARE(m_mac->inbox().drafts().size(), drafts);
    else if (!email.isEmpty())
        QTest::qWait(300);
    const std::unique_ptr<InboxMenu> menu = makeMenu();
    QCOMPARE(menu->width(), 360);
    const QStringList labels = texts(menu.get());
    // Only asks that these texts are among the labels; others may be there too. A failure prints
    // all that were found.
    for (const QString &text : shown)
        QVERIFY2(labels.contains(text), qPrintable(labels.join(" | ")));
    QCOMPARE(menu->waitingLabel()->isVisible(), drafts > 0);
    QCOMPARE(menu->items().size(), drafts);
    QCOMPARE(menu->askRow()->isEnabled(), !email.isEmpty());
    QVERIFY(menu->openRow()->isEnabled());
    QVERIFY(menu->quitRow()->isEnabled());
    QVERIFY(!menu->errorLabel()->isVisible());

    if (drafts > 0) {
        // A short list takes only its room; a long one scrolls inside 380.
        QScrollArea *list = menu->list();
        // The data has 1 and 12 drafts, either side of the 5 here: one row must stay clear of 380
        // and have nothing to scroll, twelve must fill 380 and scroll.
        QCOMPARE(list->height() == 380, drafts > 5);
        QCOMPARE(list->verticalScrollBar()->maximum() > 0, drafts > 5);
        for (const DraftItem *item : menu->items()) {
            QVERIFY(item->approveButton()->isVisible());
            QVERIFY(!item->spinner()->isVisible());
            QCOMPARE(item->toolTip().contains("Open " + item->draft().name), true);
        }
    }
}

void TestInboxMenu::approveTurnsIntoASpinnerThenTheRowGoes()
{
    signInAs(QStringLiteral("carl@example.com"));
    QTRY_COMPARE(m_mac->inbox().drafts().size(), 1);
    const std::unique_ptr<InboxMenu> menu = makeMenu();
    // QApplication::focusWidget() gives a widget only while a window of the program is active, and
    // the focus check below needs one.
    QApplication::setActiveWindow(menu.get());
    QVERIFY(QTest::qWaitForWindowActive(menu.get()));
    // Good only until the row goes; nothing below the wait for an empty list may use it.
    DraftItem *item = menu->items().constFirst();
    QTest::mouseClick(item->approveButton(), Qt::LeftButton);
    // Checked without waiting: the button has to give way to the spinner during the click itself,
    // not when the server answers.
    QVERIFY(item->spinner()->isVisible());
    QVERIFY(!item->approveButton()->isVisible());
    // A click on the button must not count as a click on the row, which would open the draft.
    QVERIFY(m_opened.isEmpty());
    // The focus the click gave goes on from the hidden button with no ring the mouse didn't ask for.
    const auto *focus = qobject_cast<const PaintedButton *>(QApplication::focusWidget());
    // Null if nothing has the focus or if it went to something other than a PaintedButton.
    QVERIFY(focus);
    QVERIFY(!focus->showsFocus());

    QTRY_COMPARE(menu->items().size(), 0);
    // The new face shows from the event loop once the old one is gone.
    QTRY_VERIFY(texts(menu.get()).contains("Nothing to sign off"));
    QVERIFY(!menu->errorLabel()->isVisible());
}

void TestInboxMenu::aFailedApprovalKeepsTheRowAndShowsTheError()
{
    signInAs(QStringLiteral("ann@example.com"));
    QTRY_COMPARE(m_mac->inbox().drafts().size(), 12);
    const std::unique_ptr<InboxMenu> menu = makeMenu();
    // Approved elsewhere meanwhile: the version the row shows is no longer a draft.
    const Inbox::Draft first = m_mac->inbox().drafts().constFirst();
    // Changes the row directly in the database, past the menu. The filter needs both ids to hit
    // just this one file. The click below takes the menu's first item, so the test counts on the
    // menu and the inbox having the same order.
    await(Backend::db().execute(Hosted::Query(QStringLiteral("file_versions"))
                                    .update(QJsonObject{{"status", "approved"}})
                                    .eq(QStringLiteral("project_id"), m_shop)
                                    .eq(QStringLiteral("file_id"), first.fileId)));
    QTest::mouseClick(menu->items().constFirst()->approveButton(), Qt::LeftButton);
    QTRY_VERIFY(menu->errorLabel()->isVisible());
    QVERIFY(!menu->errorLabel()->text().isEmpty());
    // The failed row has to stay, with its button back in place of the spinner.
    QCOMPARE(menu->items().size(), 12);
    QVERIFY(menu->items().constFirst()->approveButton()->isVisible());
}

void TestInboxMenu::clickingARowOpensTheDraft()
{
    signInAs(QStringLiteral("ann@example.com"));
    // Doesn't wait for 12, since the test before this one left one of Ann's drafts approved on the
    // server.
    QTRY_VERIFY(!m_mac->inbox().drafts().isEmpty());
    const std::unique_ptr<InboxMenu> menu = makeMenu();
    DraftItem *item = menu->items().constLast();
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(40, item->height() / 2));
    QCOMPARE(m_router.project()->id, m_shop);
    // Compared with the clicked item's own draft, so the test holds whichever row is last.
    QCOMPARE(m_router.target()->fileId, item->draft().fileId);
    QVERIFY(!m_router.target()->chat);
    QCOMPARE(m_opened, QStringList{"main"});
}

void TestInboxMenu::commands()
{
    signInAs(QString());
    const std::unique_ptr<InboxMenu> menu = makeMenu();
    // Native text differs between platforms, so the expected value is built the same way instead
    // of being spelled out.
    QCOMPARE(menu->quitRow()->shortcutText(), QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText));
    QTest::mouseClick(menu->askRow(), Qt::LeftButton);
    QTest::mouseClick(menu->openRow(), Qt::LeftButton);
    QTest::mouseClick(menu->quitRow(), Qt::LeftButton);
    // Signed out, "Ask Vantoly…" is disabled.
    QCOMPARE(m_opened, QStringList{"main"});
    QCOMPARE(m_quits, 1);

    // The menu made while signed out is kept, to show that its ask row follows the account without
    // being rebuilt.
    signInAs(QStringLiteral("dee@example.com"));
    QTRY_VERIFY(menu->askRow()->isEnabled());
    QTest::mouseClick(menu->askRow(), Qt::LeftButton);
    QCOMPARE(m_opened, (QStringList{"main", "ask"}));
}

void TestInboxMenu::trayTextsAndGlyph()
{
    QCOMPARE(MenuBarLabel::toolTip(3), QStringLiteral("3 waiting"));
    QCOMPARE(MenuBarLabel::toolTip(0), QStringLiteral("Vantoly"));
    // The stem rises from (9, 21) to (9, 13) and the quarter arc ends at its top, (13.5, 8.5).
    const QPainterPath glyph = MenuBarLabel::glyph(1);
    QCOMPARE(glyph.pointAtPercent(0), QPointF(9, 21));
    // The end of the arc is a computed point, so it gets a small tolerance; the start is compared
    // directly.
    QVERIFY((glyph.pointAtPercent(1) - QPointF(13.5, 8.5)).manhattanLength() < 0.01);
    QVERIFY(!MenuBarLabel::icon(Qt::black, Qt::red, 12).isNull());
}

void TestInboxMenu::trayBadgeShowsTheWholeNumber()
{
    // The badge reads the number of drafts as it is, however many there are.
    const auto image = [](int count) { return MenuBarLabel::icon(Qt::black, Qt::red, count).pixmap(64, 64).toImage(); };
    // Each pair would catch a shortened number: a badge that stopped at "99+" would draw 100 and
    // 150 alike, and 150 and 1000 too.
    QVERIFY(image(99) != image(100));
    QVERIFY(image(100) != image(150));
    QVERIFY(image(150) != image(1000));
    // However long the number, the badge keeps inside the icon: its round end leaves the
    // bottom left corner empty.
    QCOMPARE(qAlpha(image(123456).pixel(0, 63)), 0);
    // Saves the badges as tray-3.png, tray-99.png and so on for looking at by eye, when the
    // variable names a folder. The folder has to exist already, and nothing here affects the
    // test's result.
    if (const QString folder = qEnvironmentVariable("VANTOLY_GRABS"); !folder.isEmpty()) {
        for (const int count : {3, 99, 100, 1234, 123456})
            image(count).save(QDir(folder).filePath(QStringLiteral("tray-%1.png").arg(count)));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc include below is there because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestInboxMenu)
#include "tst_inbox_menu.moc"
