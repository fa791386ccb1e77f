// The desk's connection, offscreen, against the local server behind a proxy that can go
// silent: the status bar's live, connecting and offline states, retries that never stop
// however long the server is away, and a frozen server noticed.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/edits/document_edits.h"
#include "core/edits/outbox.h"
#include "core/account/project_cache.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "desktop/desk_project.h"
#include "desktop/desk_status_bar.h"
#include "desktop/desk_top_bar.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"
#include "views/controls/painted_button.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../support/coro_wait.h"
#include "../support/desk_fixture.h"
#include "../support/focus_marks.h"
#include "../support/silent_proxy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Hosted::RealtimeClient;
using TestSupport::await;

namespace {

const QString live = QStringLiteral("Live");
const QString connecting = QStringLiteral("Connecting\u2026");

//! The socket's timings with every wait of the retry schedule \a factor times as long, so
//! that minutes of an outage pass in seconds.
Hosted::RealtimeTimings paced(double factor)
{
    Hosted::RealtimeTimings timings;
    for (std::chrono::milliseconds &step : timings.retry.steps)
        step = std::chrono::milliseconds(qint64(double(step.count()) * factor));
    timings.retry.ceiling = std::chrono::milliseconds(qint64(double(timings.retry.ceiling.count()) * factor));
    return timings;
}

} // namespace

class TestDeskConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offlineCountsDownUntilRetryNow();
    void outage_data();
    void outage();
    void silentServer_data();
    void silentServer();
    void unsentSaveIsCountedApart();

private:
    std::unique_ptr<DeskProject> openDesk();
    RealtimeClient &realtime() { return Backend::db().realtime(); }
    //! The attempts to connect that \a states saw.
    static qsizetype attempts(const QSignalSpy &states);

    std::unique_ptr<SilentProxy> m_proxy;
    std::unique_ptr<TestSupport::DeskFixture> m_fixture;
};

void TestDeskConnection::initTestCase()
{
    m_fixture = std::make_unique<TestSupport::DeskFixture>();
    QVERIFY(m_fixture->server->isRunning());
    m_proxy = std::make_unique<SilentProxy>(quint16(m_fixture->server->url().port()));
    m_fixture->signIn(m_proxy->url());
}

void TestDeskConnection::init()
{
    ProjectCache::clear();
    QSettings().remove(QStringLiteral("lastPlace"));
    realtime().setTimings(paced(0.01));
    Backend::db().setTransferTimeout(15s);
}

void TestDeskConnection::cleanup()
{
    m_proxy->setSilent(false);
    if (!m_fixture->server->isRunning())
        m_fixture->server->restart();
}

std::unique_ptr<DeskProject> TestDeskConnection::openDesk()
{
    return m_fixture->openDesk(QSize(1200, 800), QStringLiteral("ann"), QStringLiteral("ann"));
}

qsizetype TestDeskConnection::attempts(const QSignalSpy &states)
{
    return std::count_if(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.first().value<RealtimeClient::State>() == RealtimeClient::State::Connecting;
    });
}

void TestDeskConnection::offlineCountsDownUntilRetryNow()
{
    const auto desk = openDesk();
    DeskStatusBar *bar = desk->statusBar();
    QTRY_COMPARE_WITH_TIMEOUT(bar->liveText(), live, 10000);
    QVERIFY(bar->retryButton()->isHidden());

    // The server goes; the next attempt is 20 s away, and the bar says so.
    Hosted::RealtimeTimings timings;
    timings.retry = {{20s}, 20s};
    realtime().setTimings(timings);
    m_fixture->server->stop();
    const QRegularExpression offline(QStringLiteral("^Offline \u00B7 retrying in (\\d+) s$"));
    QTRY_VERIFY(offline.match(bar->liveText()).hasMatch());
    const int left = offline.match(bar->liveText()).captured(1).toInt();
    QVERIFY2(left > 5 && left <= 30, qPrintable(QString::number(left))); // a long wait, counting down
    QVERIFY(!bar->retryButton()->isHidden());
    QVERIFY(!desk->model().joined());

    // "Retry now" is the last Tab stop of the window, after the chat, with the ring the
    // keyboard puts on a control.
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    QAbstractButton *retry = bar->retryButton();
    QWidget *first = TestSupport::tabStops(desk->topBar()).value(0);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget *> path;
    for (int i = 0; i < 200; ++i) {
        path.append(QApplication::focusWidget());
        QTest::keyClick(path.last(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
    }
    QCOMPARE(path.last(), static_cast<QWidget *>(retry));
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(retry));
    QCOMPARE(TestSupport::focusLooks({retry}, Qt::TabFocusReason, false), QStringList());
    retry->setFocus(Qt::TabFocusReason);

    // Pressed with Return while the server is still away: the keyboard waits in the bar, not
    // on some other control, and is back on "Retry now", ringed, once the attempt fails.
    QTest::keyClick(retry, Qt::Key_Return);
    QCOMPARE(bar->liveText(), connecting);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    QTRY_VERIFY(offline.match(bar->liveText()).hasMatch());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(retry));
    QVERIFY(static_cast<PaintedButton *>(retry)->showsFocus());

    // Back: "Retry now" does not wait the 20 s out. From the bar, Shift+Tab goes back to
    // the stop before it, Tab round to the first.
    m_fixture->server->restart();
    QTest::keyClick(retry, Qt::Key_Return);
    QCOMPARE(realtime().state(), RealtimeClient::State::Connecting);
    QCOMPARE(bar->liveText(), connecting);
    QVERIFY(bar->retryButton()->isHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    QCOMPARE(bar->accessibleName(), connecting);
    QTest::keyClick(bar, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), path.at(path.size() - 2));
    bar->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);
    QTRY_COMPARE(bar->liveText(), live);
}

void TestDeskConnection::outage_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addRow("a minute") << 60;
    QTest::addRow("five minutes") << 300;
}

void TestDeskConnection::outage()
{
    QFETCH(int, seconds);
    // A hundredth of every wait: the outage lasts a hundredth as long, to the socket alike.
    constexpr double pace = 0.01;
    const std::chrono::milliseconds away = std::chrono::seconds(seconds);
    // The attempts that fit in the outage even when every wait is the longest it may be.
    const Hosted::RetrySchedule schedule;
    int least = 0;
    for (std::chrono::milliseconds spent{0}; (spent += schedule.delay(least + 1, 1.0)) <= away;)
        ++least;
    QVERIFY(least >= 5);

    const auto desk = openDesk();
    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->liveText(), live, 10000);
    QSignalSpy joins(&desk->model(), &ProjectModel::joinedChanged);
    QSignalSpy states(&realtime(), &RealtimeClient::stateChanged);

    m_fixture->server->stop();
    QTRY_VERIFY(desk->statusBar()->liveText() != live);
    QTest::qWait(int(double(away.count()) * pace));
    // Nobody touched anything: the socket tried all along and is still at it.
    QTRY_VERIFY(attempts(states) >= least);
    QVERIFY(realtime().state() == RealtimeClient::State::Connecting || realtime().retryIn());
    QVERIFY(desk->statusBar()->liveText() != live);

    // A teammate's change, made while this desk was away, which no event will bring.
    const QString id = QStringLiteral("meanwhile-%1").arg(seconds);
    m_fixture->server->restart();
    m_fixture->server->insertRows(QStringLiteral("files"),
                         {QJsonObject{{"project_id", m_fixture->project.id}, {"id", id}, {"name", id + ".md"},
                                      {"type", "file"}, {"kind", "markdown"}, {"feeds", QJsonArray()}}});
    const qsizetype before = attempts(states);
    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->liveText(), live, 5000);
    // Live from the first attempt made after the server came back.
    QVERIFY(attempts(states) - before <= 1);
    QTRY_VERIFY(desk->model().files().contains(id));
    // Left once and joined once: one reload.
    QCOMPARE(joins.count(), 2);
}

void TestDeskConnection::silentServer_data()
{
    QTest::addColumn<bool>("byHeartbeat");
    QTest::addRow("a heartbeat's reply overdue") << true;
    QTest::addRow("a request silent") << false;
}

void TestDeskConnection::silentServer()
{
    QFETCH(bool, byHeartbeat);
    Hosted::RealtimeTimings timings = paced(0.01);
    // Only the way under test is quick enough to notice.
    timings.heartbeatInterval = byHeartbeat ? 200ms : 1h;
    timings.timeout = 1s;
    realtime().setTimings(timings);
    const auto desk = openDesk();
    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->liveText(), live, 10000);
    Backend::db().setTransferTimeout(byHeartbeat ? 1h : 1s);

    // The server freezes: no byte comes back, and the connection stays open.
    m_proxy->setSilent(true);
    if (!byHeartbeat) {
        const auto failure = TestSupport::failure<Hosted::BackendError>(
            Backend::db().execute(Hosted::Query(QStringLiteral("projects")).select(QStringLiteral("id"))));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Hosted::BackendError::Timeout);
    }
    QTRY_COMPARE(desk->statusBar()->liveText(), connecting);
    QVERIFY(!desk->model().joined());

    // It thaws: a new connection, and the desk is live again.
    m_proxy->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->liveText(), live, 5000);
}

void TestDeskConnection::unsentSaveIsCountedApart()
{
    m_fixture->server->insertRows(QStringLiteral("files"),
                         {QJsonObject{{"project_id", m_fixture->project.id}, {"id", "brief"}, {"name", "brief.md"}, {"type", "file"},
                                      {"kind", "markdown"}, {"feeds", QJsonArray()}}});
    m_fixture->server->insertRows(QStringLiteral("file_versions"),
                         {QJsonObject{{"project_id", m_fixture->project.id}, {"file_id", "brief"}, {"v", 1}, {"status", "approved"},
                                      {"content", "Approved.\n"}}});
    const auto desk = openDesk();
    DeskStatusBar *bar = desk->statusBar();
    QTRY_COMPARE_WITH_TIMEOUT(bar->liveText(), live, 10000);
    QCOMPARE(bar->draftsText(), QStringLiteral("0 drafts open"));
    QCOMPARE(bar->unsentText(), QString());

    // A draft the server doesn't hold yet is counted apart, not as open.
    m_fixture->server->stop();
    QVERIFY(TestSupport::failure<Outbox::Kept>(ProjectEdits::of(desk->model()).documents().saveDraft(u"brief"_qs, u"Offline.\n"_qs)));
    QCOMPARE(bar->draftsText(), QStringLiteral("0 drafts open"));
    QCOMPARE(bar->unsentText(), QStringLiteral("1 document not saved yet"));

    // Back, the save is sent by itself and counts as the draft it now is.
    m_fixture->server->restart();
    QTRY_COMPARE_WITH_TIMEOUT(bar->draftsText(), QStringLiteral("1 draft open"), 10000);
    QCOMPARE(bar->unsentText(), QString());
}

QTEST_MAIN(TestDeskConnection)
#include "tst_desk_connection.moc"
