// Journeys: the whole app, as main() builds it, against the local server with the demo
// data, driven only with real input. After every step the invariants hold: the GUI
// thread answers, nothing is cut off (at each width a new screen is swept at), and
// what the step wrote is on the server.

#include "app/main_window.h"
#include "app/root_view.h"
#include "app/vantoly_app.h"
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "platform/hosted/client.h"

#include "../support/coro_wait.h"
#include "../support/server_fixture.h"
#include "driver.h"
#include "invariants.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QJsonArray>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Journeys;

namespace {

//! How long the GUI thread may stay silent during a step; sanitized builds run slower.
std::chrono::milliseconds stallLimit()
{
    const int ms = qEnvironmentVariableIntValue("VANTOLY_JOURNEY_STALL_MS");
    return std::chrono::milliseconds(ms > 0 ? ms : 1000);
}

//! One step of a journey: what the user does, then what must hold.
struct Step
{
    QString what;
    std::function<void()> act;
    //! True once the step's outcome shows (on screen, or on the server).
    std::function<bool()> done;
    //! A new screen: the invariants are also checked at each sweep width.
    bool sweep = false;
    //! A known fault: the screen is cut off at 900 wide, for this reason, until mended.
    const char *cutAt900 = nullptr;
};

//! Counts the mouse presses anywhere in the app while it lives.
class MousePresses : public QObject
{
public:
    MousePresses() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

} // namespace

class TestJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardOnly();
    void approveFromTheHome();

private:
    QWidget *window() const { return m_app->mainWindow(); }
    //! Runs \a steps in order, checking the invariants after each.
    void run(const QList<Step> &steps);
    void checkInvariants(const QString &step, const char *knownCut = nullptr);
    //! Writes what the window shows into the build folder, one picture a step.
    void picture(const QString &step);
    void signIn(const QString &first, bool keys);
    QJsonArray rows(const Hosted::Query &query) const;
    //! True when the list named \a list shows a line reading \a line.
    bool lists(const QString &list, const QString &line) const;

    QTemporaryDir m_settings;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QHash<QString, QString> m_passwords; // address → password
    std::unique_ptr<VantolyApp> m_app;
    std::unique_ptr<Watchdog> m_watchdog;
    int m_step = 0;
};

void TestJourneys::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("VantolyJourneys"));
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    for (const auto &[email, password] : m_server->seedDemo())
        m_passwords.insert(email, password);
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    m_watchdog = std::make_unique<Watchdog>();
}

void TestJourneys::init()
{
    QSettings().clear();
    m_app = std::make_unique<VantolyApp>();
    m_app->start({});
    window()->resize(1320, 860);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    m_watchdog->reset();
    m_step = 0;
}

void TestJourneys::cleanup()
{
    if (m_app && m_app->account().phase() == Account::Phase::signedIn)
        TestSupport::await(Backend::db().auth().signOut());
    m_app.reset();
}

QJsonArray TestJourneys::rows(const Hosted::Query &query) const
{
    return TestSupport::await(Backend::db().execute(query));
}

bool TestJourneys::lists(const QString &list, const QString &line) const
{
    const auto *view = qobject_cast<QAbstractItemView *>(find(window(), list));
    if (!view)
        return false;
    const QAbstractItemModel *model = view->model();
    return !model->match(model->index(0, 0), Qt::DisplayRole, line, 1, Qt::MatchExactly).isEmpty();
}

void TestJourneys::checkInvariants(const QString &step, const char *knownCut)
{
    QApplication::processEvents();
    const auto stall = m_watchdog->worstStall();
    QVERIFY2(stall <= stallLimit(),
             qPrintable(QStringLiteral("%1: the window did not answer for %2 ms").arg(step).arg(stall.count())));
    const QStringList cut = cutOff(window());
    if (knownCut)
        QEXPECT_FAIL("", knownCut, Continue);
    QVERIFY2(cut.isEmpty(), qPrintable(step + QStringLiteral(": ") + cut.join(QLatin1String("\n  "))));
}

void TestJourneys::picture(const QString &step)
{
    const QString folder = QDir::current().filePath(QStringLiteral("journeys"));
    QDir().mkpath(folder);
    const QString name = QStringLiteral("%1-%2-%3.png")
                             .arg(QString::fromLatin1(QTest::currentTestFunction()))
                             .arg(++m_step, 2, 10, QLatin1Char('0'))
                             .arg(QString(step).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                        QStringLiteral("-")));
    window()->grab().save(QDir(folder).filePath(name));
}

void TestJourneys::run(const QList<Step> &steps)
{
    for (const Step &step : steps) {
        m_watchdog->reset();
        step.act();
        const bool happened = QTest::qWaitFor(step.done, 15000);
        picture(step.what);
        QVERIFY2(happened, qPrintable(step.what + QStringLiteral(": never happened")));
        checkInvariants(step.what);
        if (QTest::currentTestFailed())
            return;
        if (!step.sweep)
            continue;
        const QSize size = window()->size();
        for (const int width : {900, 1100, 1600}) {
            window()->resize(width, size.height());
            QTest::qWait(50); // a frame for the layouts that place on the next turn
            checkInvariants(QStringLiteral("%1, at %2 wide").arg(step.what).arg(width),
                            width == 900 ? step.cutAt900 : nullptr);
            if (QTest::currentTestFailed())
                return;
        }
        window()->resize(size);
    }
}

void TestJourneys::signIn(const QString &first, bool keys)
{
    const QString email = first + QStringLiteral("@vantoly-demo.test");
    QVERIFY(m_passwords.contains(email));
    QList<Step> steps;
    steps.append({QStringLiteral("type the address"),
                  [&] {
                      QVERIFY(waitFor(window(), QStringLiteral("Email")));
                      if (keys)
                          QVERIFY(tabTo(window(), QStringLiteral("Email")));
                      else
                          click(find(window(), QStringLiteral("Email")));
                      type(email);
                  },
                  [] { return true; }, true});
    steps.append({QStringLiteral("type the password and sign in"),
                  [&] {
                      if (keys)
                          QVERIFY(tabTo(window(), QStringLiteral("Password")));
                      else
                          click(find(window(), QStringLiteral("Password")));
                      type(m_passwords.value(email));
                      key(Qt::Key_Return);
                  },
                  [this] {
                      return m_app->account().loaded()
                          && m_app->mainWindow()->rootView()->screen() == RootView::Screen::projectsHome
                          && find(window(), QStringLiteral("Vantoly Shop"));
                  },
                  true});
    run(steps);
}

void TestJourneys::keyboardOnly()
{
    // No mouse event: every step is keys.
    MousePresses presses;
    signIn(QStringLiteral("maya"), true);
    if (QTest::currentTestFailed())
        return;
    const auto currentLine = [] {
        const auto *list = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
        return list && list->currentIndex().isValid() ? list->currentIndex().data().toString() : QString();
    };
    const QString message = QStringLiteral("Sent without a mouse");
    run({
        {QStringLiteral("open the project from its card"),
         [&] {
             QVERIFY(tabTo(window(), QStringLiteral("Vantoly Shop")));
             key(Qt::Key_Return);
         },
         [&] { return lists(QStringLiteral("Files"), QStringLiteral("docs")) && find(window(), QStringLiteral("Message Vantoly")); },
         true},
        {QStringLiteral("open docs/prd.md from the explorer"),
         [&] {
             QVERIFY(tabTo(window(), QStringLiteral("Files")));
             // Down to "docs", into it, down to "prd.md".
             for (int i = 0; i < 60 && currentLine() != QLatin1String("docs"); ++i)
                 key(Qt::Key_Down);
             QCOMPARE(currentLine(), QStringLiteral("docs"));
             key(Qt::Key_Right);
             for (int i = 0; i < 60 && currentLine() != QLatin1String("prd.md"); ++i)
                 key(Qt::Key_Down);
             QCOMPARE(currentLine(), QStringLiteral("prd.md"));
             key(Qt::Key_Return);
         },
         [&] { return find(window(), QStringLiteral("Document")); },
         true},
        {QStringLiteral("switch back to the first tab"),
         [&] { key(Qt::Key_Tab, Qt::ControlModifier); },
         [&] { return !find(window(), QStringLiteral("Document")); }},
        {QStringLiteral("send a chat message"),
         [&] {
             QVERIFY(tabTo(window(), QStringLiteral("Message Vantoly")));
             type(message);
             key(Qt::Key_Return);
         },
         [&] {
             return !rows(Hosted::Query(QStringLiteral("chat_messages"))
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("text"), message))
                         .isEmpty();
         }},
        {QStringLiteral("open the members sheet from the project menu, and close it"),
         [&] {
             QVERIFY(tabTo(window(), QStringLiteral("Vantoly Shop")));
             QWidget *opener = QApplication::focusWidget();
             key(Qt::Key_Return);
             QVERIFY(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
             auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             for (int i = 0; i < 10 && (!menu->activeAction() || !menu->activeAction()->text().startsWith("Members"));
                  ++i)
                 QTest::keyClick(menu, Qt::Key_Down);
             QTest::keyClick(menu, Qt::Key_Return);
             QWidget *sheet = nullptr;
             QVERIFY(QTest::qWaitFor([&] {
                 sheet = QApplication::activeModalWidget();
                 return sheet && sheet->isVisible();
             }));
             activate(sheet);
             QVERIFY(sheet->focusWidget());
             key(Qt::Key_Escape);
             QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
             activate(window());
             // The keyboard is back where it was.
             QTRY_COMPARE(QApplication::focusWidget(), opener);
         },
         [] { return true; }},
    });
    QCOMPARE(presses.count, 0);
}

void TestJourneys::approveFromTheHome()
{
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    const auto approved = [this] {
        return rows(Hosted::Query(QStringLiteral("file_versions"))
                        .select(QStringLiteral("file_id"))
                        .eq(QStringLiteral("status"), QStringLiteral("approved")))
            .size();
    };
    qsizetype before = 0;
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), QStringLiteral("Vantoly Shop"))); },
         [&] { return find(window(), QStringLiteral("Approve")); }, true},
        {QStringLiteral("double-click the first Approve"),
         [&] {
             before = approved();
             click(find(window(), QStringLiteral("Approve")), true);
         },
         // One press, one document: wait past the point a second approval would land.
         [&] {
             if (approved() <= before)
                 return false;
             QTest::qWait(500);
             return true;
         }},
    });
    if (!QTest::currentTestFailed())
        QCOMPARE(approved(), before + 1);
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
