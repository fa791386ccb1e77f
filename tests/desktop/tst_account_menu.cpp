// The account menu against the local server: its items follow the profile, a picked
// photo is uploaded and shows after the account reloads, a refused file shows the
// alert, and "All projects" leaves the project.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/account/router.h"
#include "desktop/account_menu.h"
#include "desktop/desk_styles.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/image_cache.h"
#include "views/theme/theme.h"
#include "views/controls/theme_picker.h"
#include "views/controls/push_button.h"
#include "views/forms/alert_sheet.h"

#include "../support/coro_wait.h"
#include "../support/menu_items.h"
#include "../support/server_fixture.h"

#include <QImage>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::await;
using TestSupport::menuItem;
using TestSupport::menuTexts;

namespace {

const QString password = QStringLiteral("a long enough password");

} // namespace

class TestAccountMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void photoIsAddedAndRemoved();
    void cancelledOrRefusedPickChangesNothing();
    void allProjectsLeavesTheProject();
    void askOpensTheAskWindow();

private:
    std::unique_ptr<AccountMenu> makeMenu();

    QTemporaryDir m_folder;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
    const DeskStyles m_styles = DeskStyles::build(Appearance::light);
    QNetworkAccessManager m_network;
    std::unique_ptr<ImageCache> m_images;
    std::unique_ptr<Account> m_account;
    Router m_router;
    std::optional<QString> m_pick;
    int m_picks = 0;
};

void TestAccountMenu::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_images = std::make_unique<ImageCache>(&m_network);
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_server->createUser(QStringLiteral("ada@example.com"), password);
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    m_account->watch();
    QTRY_VERIFY(m_account->me().has_value());
}

std::unique_ptr<AccountMenu> TestAccountMenu::makeMenu()
{
    auto menu = std::make_unique<AccountMenu>(*m_account, m_router, *m_theme, m_images.get(), m_styles);
    menu->setPhotoPicker([this](QWidget *) {
        ++m_picks;
        return m_pick;
    });
    menu->show();
    return menu;
}

void TestAccountMenu::photoIsAddedAndRemoved()
{
    const auto menu = makeMenu();
    QCOMPARE(menuTexts(menu->menu()).mid(0, 4),
             (QStringList{"ada@example.com", "All projects", "Ask Vantoly\u2026", "Add a photo\u2026"}));
    QVERIFY(!menuItem(menu->menu(), QStringLiteral("Remove photo")));

    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    m_pick = m_folder.filePath(QStringLiteral("me.png"));
    QVERIFY(picture.save(*m_pick));
    QSignalSpy finished(menu.get(), &AccountMenu::photoChangeFinished);
    menuItem(menu->menu(), QStringLiteral("Add a photo\u2026"))->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(menu->failure(), QString());
    // The account reloaded: the profile carries the photo and the menu offers to change it.
    QVERIFY(m_account->me()->avatar_path.has_value());
    QVERIFY(menuItem(menu->menu(), QStringLiteral("Change photo\u2026")));

    menuItem(menu->menu(), QStringLiteral("Remove photo"))->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_account->me()->avatar_path, std::nullopt);
    QVERIFY(menuItem(menu->menu(), QStringLiteral("Add a photo\u2026")));
    QVERIFY(!menuItem(menu->menu(), QStringLiteral("Remove photo")));
    // One theme submenu, however often the menu was rebuilt.
    QCOMPARE(menu->findChildren<ThemePicker *>().size(), 1);
}

void TestAccountMenu::cancelledOrRefusedPickChangesNothing()
{
    const auto menu = makeMenu();
    QSignalSpy finished(menu.get(), &AccountMenu::photoChangeFinished);
    m_pick.reset();
    m_picks = 0;
    menuItem(menu->menu(), QStringLiteral("Add a photo\u2026"))->trigger();
    QCOMPARE(m_picks, 1);
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!menu->findChild<AlertSheet *>());

    m_pick = m_folder.filePath(QStringLiteral("huge.png"));
    QFile huge(*m_pick);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(11 * 1024 * 1024));
    huge.close();
    menuItem(menu->menu(), QStringLiteral("Add a photo\u2026"))->trigger();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(menu->failure(), QStringLiteral("That image is over 10 MB. Pick a smaller one."));
    // In the app's own sheet, whole.
    auto *alert = menu->findChild<AlertSheet *>();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->title(), QStringLiteral("Couldn't change your photo"));
    QCOMPARE(alert->text(), QStringLiteral("That image is over 10 MB. Pick a smaller one."));
    QVERIFY(!alert->cancelButton());
    QCOMPARE(m_account->me()->avatar_path, std::nullopt);

    alert->okButton()->click();
    QCOMPARE(menu->failure(), QString());
}

void TestAccountMenu::allProjectsLeavesTheProject()
{
    const auto menu = makeMenu();
    Project project;
    project.id = QStringLiteral("p-1");
    m_router.setProject(project);
    menuItem(menu->menu(), QStringLiteral("All projects"))->trigger();
    QCOMPARE(m_router.project(), std::nullopt);
    menuItem(menu->menu(), QStringLiteral("All projects"))->trigger();
    QCOMPARE(m_router.project(), std::nullopt);
}

void TestAccountMenu::askOpensTheAskWindow()
{
    // Where neither a tray nor a menu bar shows the command, the account menu does.
    const auto menu = makeMenu();
    const int asks = m_router.asks();
    QAction *ask = menuItem(menu->menu(), QStringLiteral("Ask Vantoly\u2026"));
    QVERIFY(ask);
    QCOMPARE(ask->shortcut(), AccountMenu::askShortcut());
    ask->trigger();
    QCOMPARE(m_router.asks(), asks + 1);
}

QTEST_MAIN(TestAccountMenu)
#include "tst_account_menu.moc"
