// Journeys: the whole app, as main() builds it, against the local server with the demo
// data (or, with VANTOLY_JOURNEY_TEXTS=long, the same data with texts at their limits),
// driven only with real input. After every step the invariants hold: the GUI thread
// answers, nothing is cut off (at each width and chat state a new screen is swept at,
// and on the last screen in the dark), member text shows as typed, no failure sentence
// or busy button stays after success, and what the step wrote is on the server.

#include "app/main_window.h"
#include "app/root_view.h"
#include "app/vantoly_app.h"
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "platform/hosted/client.h"
#include "views/controls/painted_button.h"
#include "views/theme/theme.h"

#include "../support/coro_wait.h"
#include "../support/server_fixture.h"
#include "driver.h"
#include "invariants.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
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

//! What the journeys find by name in the data this run is seeded with.
struct Seed
{
    bool longTexts = false;
    QString project = QStringLiteral("Vantoly Shop");
};

const Seed &seed()
{
    static const Seed seed = qEnvironmentVariable("VANTOLY_JOURNEY_TEXTS") == QLatin1String("long")
        ? Seed{true, QStringLiteral("VantolyShopWithAProjectNameThatRunsOnAndOnWithoutOneSpace-60")}
        : Seed{};
    return seed;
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
    //! A known fault: the screen is cut off at 900 wide with the chat open, for this
    //! reason, until mended.
    const char *cutAt900 = nullptr;
};

//! What the server must hold after a step: in \a table, the row matching \a where, its
//! \a column (or, for a record, the \a field inside it) reading \a value.
struct Holds
{
    QString table;
    QList<std::pair<QString, QString>> where;
    QString column;
    QString field;
    QString value;
};

//! A fault still open: at 900 wide two roles' homes are wider than their view.
const char *const rolesHomeCut = "The analyst's and the designer's homes need 355 to 367 px where 346 are left beside the "
                                 "explorer and the chat";
//! One press on a role's home and what it stores (nothing to press when \a holds names no
//! table).
struct HomeAction
{
    QString person;
    QString target;
    Holds holds;
    //! The target's name in the long-text data, where it differs.
    QString longTarget = {};
    const char *cutAt900 = nullptr;
};

const QList<HomeAction> &homeActions()
{
    static const QList<HomeAction> actions{
        {QStringLiteral("priya"), QStringLiteral("Approve"),
         {QStringLiteral("file_versions"), {{"file_id", "arch"}, {"v", "2"}}, QStringLiteral("status"), {},
          QStringLiteral("approved")}},
        {QStringLiteral("jonas"), QStringLiteral("Send to review"),
         {QStringLiteral("files"), {{"id", "vd32"}}, QStringLiteral("story"), QStringLiteral("status"),
          QStringLiteral("in_review")}},
        // Which story QA verifies first follows what the other journeys changed: this one
        // only opens the home and sweeps it.
        {QStringLiteral("lena"), QStringLiteral("Pass story"), {}},
        {QStringLiteral("ines"), QStringLiteral("Draft criteria"), {}, {}, rolesHomeCut},
        {QStringLiteral("theo"), QStringLiteral("tier-editor.fig"), {}, {}, rolesHomeCut},
        {QStringLiteral("clara"), QStringLiteral("Roadmap"), {}},
        {QStringLiteral("omar"), QStringLiteral("Shape it with Vantoly"), {}},
        {QStringLiteral("sam"), QStringLiteral("Release step 3"),
         {QStringLiteral("project_records"), {{"collection", "checklist"}, {"id", "k3"}}, QStringLiteral("data"),
          QStringLiteral("done"), QStringLiteral("true")},
         QStringLiteral("Release step 3 (check <b>R&D</b> %2)")},
    };
    return actions;
}

//! Counts the presses of one kind (mouse buttons or keys) anywhere in the app while it lives.
class Presses : public QObject
{
public:
    explicit Presses(QEvent::Type type) : m_type(type) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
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
    void dragACardAcrossTheBoard();
    void editInTheExplorer();
    void welcomeANewAccount();
    void makeAFileDuringAnOutage();
    void actOnEachHome_data();
    void actOnEachHome();

private:
    QWidget *window() const { return m_app->mainWindow(); }
    //! Runs \a steps in order, checking the invariants after each.
    void run(const QList<Step> &steps);
    void checkInvariants(const QString &step, const char *knownCut = nullptr);
    //! Checks the invariants at each sweep width, with the chat open and closed.
    void sweep(const Step &step);
    //! Checks the last screen of a journey once more in the dark appearance.
    void inTheDark();
    //! Writes what the window shows into the build folder, one picture a step.
    void picture(const QString &step);
    //! Signs a demo person in, up to the projects home.
    void signIn(const QString &first, bool keys);
    //! Signs in with \a email and \a password until \a landed.
    void signInAs(const QString &email, const QString &password, bool keys, const std::function<bool()> &landed);
    QJsonArray rows(const Hosted::Query &query) const;
    //! What the server holds where \a holds looks.
    QString read(const Holds &holds) const;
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
    for (const auto &[email, password] : m_server->seedDemo(seed().longTexts))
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
    // A journey that stopped the server and failed before starting it again.
    if (!m_server->isRunning())
        m_server->restart();
    if (m_app && m_app->account().phase() == Account::Phase::signedIn)
        TestSupport::await(Backend::db().auth().signOut());
    m_app.reset();
}

QJsonArray TestJourneys::rows(const Hosted::Query &query) const
{
    return TestSupport::await(Backend::db().execute(query));
}

QString TestJourneys::read(const Holds &holds) const
{
    Hosted::Query query(holds.table);
    query.select(holds.column);
    for (const auto &[column, value] : holds.where)
        query.eq(column, value);
    const QJsonArray found = rows(query);
    if (found.isEmpty())
        return {};
    const QJsonValue value = found.first().toObject().value(holds.column);
    if (holds.field.isEmpty())
        return value.toVariant().toString();
    // Records arrive as objects or as their JSON text.
    const QJsonObject fields =
        value.isObject() ? value.toObject() : QJsonDocument::fromJson(value.toString().toUtf8()).object();
    return fields.value(holds.field).toVariant().toString();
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
    const auto fails = [&](const QString &what, const QStringList &found) {
        return QStringLiteral("%1: %2:\n  %3").arg(step, what, found.join(QLatin1String("\n  "))).toLocal8Bit();
    };
    const QStringList cut = cutOff(window());
    if (knownCut)
        QEXPECT_FAIL("", knownCut, Continue);
    QVERIFY2(cut.isEmpty(), fails(QStringLiteral("cut off"), cut).constData());
    const QStringList clipped = clippedText(window());
    QVERIFY2(clipped.isEmpty(), fails(QStringLiteral("text cut mid-letter"), clipped).constData());
    const QStringList marked = notPlain(window());
    QVERIFY2(marked.isEmpty(), fails(QStringLiteral("not shown as typed"), marked).constData());
    // Every step succeeds: a failure sentence still showing is an earlier one, stale.
    const QStringList failures = failuresShown(window());
    QVERIFY2(failures.isEmpty(), fails(QStringLiteral("a failure shows after success"), failures).constData());
    (void)QTest::qWaitFor([this] { return busyButtons(window()).isEmpty(); }, 2000);
    const QStringList busy = busyButtons(window());
    QVERIFY2(busy.isEmpty(), fails(QStringLiteral("busy 2 s after the reply"), busy).constData());
}

void TestJourneys::sweep(const Step &step)
{
    const QSize size = window()->size();
    for (const int width : {900, 1100, 1600}) {
        window()->resize(width, size.height());
        for (const bool toggled : {false, true}) {
            if (toggled) {
                activate(window());
                key(Qt::Key_J, Qt::ControlModifier);
            }
            QTest::qWait(50); // a frame for the layouts that place on the next turn
            checkInvariants(QStringLiteral("%1, at %2 wide%3")
                                .arg(step.what)
                                .arg(width)
                                .arg(toggled ? QStringLiteral(", chat toggled") : QString()),
                            width == 900 && !toggled ? step.cutAt900 : nullptr);
            if (toggled)
                key(Qt::Key_J, Qt::ControlModifier);
            if (QTest::currentTestFailed())
                return;
        }
    }
    window()->resize(size);
}

void TestJourneys::inTheDark()
{
    if (QTest::currentTestFailed())
        return;
    Theme &theme = m_app->theme();
    const QString setting = theme.setting();
    theme.setSetting(QStringLiteral("dark"));
    QTest::qWait(50);
    picture(QStringLiteral("in the dark"));
    checkInvariants(QStringLiteral("the last screen in the dark"));
    theme.setSetting(setting);
}

void TestJourneys::picture(const QString &step)
{
    const QString folder = QDir::current().filePath(QStringLiteral("journeys"));
    QDir().mkpath(folder);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString name = QStringLiteral("%1%2-%3-%4.png")
                             .arg(seed().longTexts ? QStringLiteral("long-") : QString(),
                                  QString::fromLatin1(QTest::currentTestFunction())
                                      + (tag.isEmpty() ? QString() : QLatin1Char('-') + tag))
                             .arg(++m_step, 2, 10, QLatin1Char('0'))
                             .arg(QString(step).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                        QStringLiteral("-")));
    window()->grab().save(QDir(folder).filePath(name));
}

void TestJourneys::run(const QList<Step> &steps)
{
    for (const Step &step : steps) {
        m_watchdog->reset();
        const Presses keys(QEvent::KeyPress);
        step.act();
        const bool happened = QTest::qWaitFor(step.done, 15000);
        picture(step.what);
        QVERIFY2(happened, qPrintable(step.what + QStringLiteral(": never happened")));
        checkInvariants(step.what);
        // A focus ring marks where the keyboard is: a step done with the mouse alone shows none.
        if (keys.count == 0) {
            const auto *button = qobject_cast<const PaintedButton *>(QApplication::focusWidget());
            QVERIFY2(!button || !button->showsFocus(),
                     qPrintable(step.what + QStringLiteral(": a focus ring shows after the mouse alone: ")
                                + pathOf(button)));
        }
        if (QTest::currentTestFailed())
            return;
        if (step.sweep)
            sweep(step);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestJourneys::signIn(const QString &first, bool keys)
{
    const QString email = first + QStringLiteral("@vantoly-demo.test");
    QVERIFY(m_passwords.contains(email));
    signInAs(email, m_passwords.value(email), keys, [this] {
        return m_app->mainWindow()->rootView()->screen() == RootView::Screen::projectsHome
            && find(window(), seed().project);
    });
}

void TestJourneys::signInAs(const QString &email, const QString &password, bool keys,
                            const std::function<bool()> &landed)
{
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
                      type(password);
                      key(Qt::Key_Return);
                  },
                  [&] { return m_app->account().loaded() && landed(); },
                  true});
    run(steps);
}

void TestJourneys::keyboardOnly()
{
    // No mouse event: every step is keys.
    Presses presses(QEvent::MouseButtonPress);
    signIn(QStringLiteral("maya"), true);
    if (QTest::currentTestFailed())
        return;
    const auto currentLine = [] {
        const auto *list = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
        return list && list->currentIndex().isValid() ? list->currentIndex().data().toString() : QString();
    };
    const QString message = QStringLiteral("Sent without a mouse");
    QString cardKey;
    const auto cardStatus = [&] {
        return Holds{QStringLiteral("files"), {{QStringLiteral("id"), QString(cardKey).remove(u'-').toLower()}},
                     QStringLiteral("story"), QStringLiteral("status"), {}};
    };
    run({
        {QStringLiteral("open the project from its card"),
         [&] {
             QVERIFY(tabTo(window(), seed().project));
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
        {QStringLiteral("open the sprint board from the explorer and move a card with Ctrl+Right"),
         [&] {
             QVERIFY(tabTo(window(), QStringLiteral("Files")));
             const auto downTo = [&](const QString &line) {
                 for (int i = 0; i < 80 && currentLine() != line; ++i)
                     key(Qt::Key_Down);
                 QCOMPARE(currentLine(), line);
             };
             downTo(QStringLiteral("planning"));
             key(Qt::Key_Right);
             downTo(QStringLiteral("sprints"));
             key(Qt::Key_Right);
             downTo(QStringLiteral("Sprint board.board"));
             key(Qt::Key_Return);
             QVERIFY(waitFor(window(), QStringLiteral("In progress")));
             // The column's first card takes the keyboard with the column.
             QVERIFY(tabTo(window(), QStringLiteral("Ready")));
             const auto *column = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
             QVERIFY(column && column->currentIndex().isValid());
             cardKey = column->currentIndex().data(Qt::AccessibleTextRole).toString().section(u' ', 0, 0);
             QCOMPARE(read(cardStatus()), QStringLiteral("ready"));
             key(Qt::Key_Right, Qt::ControlModifier);
         },
         [&] { return read(cardStatus()) == QLatin1String("in_progress"); }},
        {QStringLiteral("open the members sheet from the project menu, and close it"),
         [&] {
             QVERIFY(tabTo(window(), seed().project));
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
    inTheDark();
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
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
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
    inTheDark();
}

void TestJourneys::dragACardAcrossTheBoard()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("A drag needs a window system: this journey runs under Xvfb");
    signIn(QStringLiteral("omar"), false);
    if (QTest::currentTestFailed())
        return;
    const auto column = [this](const QString &status) {
        return qobject_cast<QAbstractItemView *>(find(window(), status));
    };
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    QString key;
    const auto storyStatus = [&] {
        const QString id = QString(key).remove(u'-').toLower();
        const QJsonArray found =
            rows(Hosted::Query(QStringLiteral("files")).select(QStringLiteral("story")).eq(QStringLiteral("id"), id));
        const QJsonValue story = found.isEmpty() ? QJsonValue() : found.first().toObject().value(QStringLiteral("story"));
        const QJsonObject fields =
            story.isObject() ? story.toObject() : QJsonDocument::fromJson(story.toString().toUtf8()).object();
        return fields.value(QStringLiteral("status")).toString();
    };
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return explorer() && lineOf(explorer(), QStringLiteral("planning")).isValid(); }},
        {QStringLiteral("open the sprint board from the explorer"),
         [&] {
             QVERIFY(clickLine(explorer(), QStringLiteral("planning")));
             QVERIFY(QTest::qWaitFor([&] { return clickLine(explorer(), QStringLiteral("sprints")); }));
             QVERIFY(QTest::qWaitFor([&] { return clickLine(explorer(), QStringLiteral("Sprint board.board")); }));
         },
         [&] { return column(QStringLiteral("Ready")) && column(QStringLiteral("In progress")); }, true},
        {QStringLiteral("drag the first ready card to In progress"),
         [&] {
             QAbstractItemView *ready = column(QStringLiteral("Ready"));
             QVERIFY(ready->model()->rowCount() > 0);
             const QModelIndex card = ready->model()->index(0, 0);
             key = card.data(Qt::AccessibleTextRole).toString().section(u' ', 0, 0);
             QCOMPARE(storyStatus(), QStringLiteral("ready"));
             QWidget *target = column(QStringLiteral("In progress"))->parentWidget();
             const QPoint from = ready->viewport()->mapToGlobal(ready->visualRect(card).center());
             const QPoint to = target->mapToGlobal(target->rect().center());
             QVERIFY(dragOnScreen(from, to));
         },
         [&] { return storyStatus() == QLatin1String("in_progress"); }},
    });
    // The card moved on screen as on the server.
    const auto listedIn = [&](const QString &status) {
        const QAbstractItemModel *model = column(status)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::AccessibleTextRole).toString().startsWith(key + u' '))
                return true;
        }
        return false;
    };
    if (!QTest::currentTestFailed()) {
        QTRY_VERIFY(listedIn(QStringLiteral("In progress")));
        QVERIFY(!listedIn(QStringLiteral("Ready")));
    }
    inTheDark();
}

void TestJourneys::editInTheExplorer()
{
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    const auto stored = [this](const QString &name) {
        return !rows(Hosted::Query(QStringLiteral("files")).select(QStringLiteral("id")).eq(QStringLiteral("name"), name))
                    .isEmpty();
    };
    const QString first = QStringLiteral("journey-notes.md");
    const QString renamed = QStringLiteral("journey-renamed.md");
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return explorer() && lineOf(explorer(), QStringLiteral("docs")).isValid(); }, false},
        {QStringLiteral("create a file"),
         [&] {
             click(find(window(), QStringLiteral("New file")));
             QVERIFY(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
             type(first);
             key(Qt::Key_Return);
         },
         [&] { return stored(first) && lineOf(explorer(), first).isValid(); }},
        {QStringLiteral("rename it from the keyboard"),
         [&] {
             QVERIFY(clickLine(explorer(), first));
             key(Qt::Key_F2);
             QVERIFY(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
             key(Qt::Key_A, Qt::ControlModifier);
             type(renamed);
             key(Qt::Key_Return);
         },
         [&] { return stored(renamed) && !stored(first) && lineOf(explorer(), renamed).isValid(); }},
        {QStringLiteral("delete it"),
         [&] {
             QVERIFY(clickLine(explorer(), renamed));
             key(Qt::Key_Delete);
         },
         [&] { return !stored(renamed) && !lineOf(explorer(), renamed).isValid(); }},
    });
    inTheDark();
}

void TestJourneys::welcomeANewAccount()
{
    // Signed up on the site, as the sign-in screen's link leads to; no workspace takes the
    // address's domain, so the welcome starts with one of their own.
    const QString email = QStringLiteral("rosa@journeys.test");
    const QString password = QStringLiteral("A journey's password 1");
    m_server->createUser(email, password);
    signInAs(email, password, false, [this] { return find(window(), QStringLiteral("Workspace name")); });
    if (QTest::currentTestFailed())
        return;
    const QString workspace = seed().longTexts ? QStringLiteral("R&D <b>Lab</b> %1 of Rosa") : QStringLiteral("Rosa's studio");
    QString workspaceId;
    const auto projects = [&] {
        return rows(Hosted::Query(QStringLiteral("projects"))
                        .select(QStringLiteral("id"))
                        .eq(QStringLiteral("workspace_id"), workspaceId))
            .size();
    };
    run({
        {QStringLiteral("name the workspace and create it"),
         [&] {
             // The field suggests a name from the address's domain: type over it.
             click(find(window(), QStringLiteral("Workspace name")));
             key(Qt::Key_A, Qt::ControlModifier);
             type(workspace);
             click(find(window(), QStringLiteral("Create workspace")));
         },
         [&] {
             const QJsonArray found = rows(
                 Hosted::Query(QStringLiteral("workspaces")).select(QStringLiteral("id")).eq(QStringLiteral("name"), workspace));
             workspaceId = found.isEmpty() ? QString() : found.first().toObject().value(QStringLiteral("id")).toString();
             return !workspaceId.isEmpty() && find(window(), QStringLiteral("Skip for now"));
         },
         true},
        {QStringLiteral("skip the invitations"), [&] { click(find(window(), QStringLiteral("Skip for now"))); },
         [&] { return find(window(), QStringLiteral("What are you building?")); }, true},
        {QStringLiteral("describe the first project and start it"),
         [&] {
             click(find(window(), QStringLiteral("What are you building?")));
             type(QStringLiteral("A notebook for shop visits, on phone and web"));
             click(find(window(), QStringLiteral("Start")));
         },
         [&] { return projects() == 1 && find(window(), QStringLiteral("Files")); }, true},
    });
    inTheDark();
}

void TestJourneys::makeAFileDuringAnOutage()
{
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    const QString name = QStringLiteral("written-offline.md");
    const auto unsent = [&] {
        return lineOf(explorer(), name).data(Qt::ToolTipRole).toString()
            == QStringLiteral("Not saved yet \u00b7 will send when back");
    };
    const auto stored = [&] {
        return !rows(Hosted::Query(QStringLiteral("files")).select(QStringLiteral("id")).eq(QStringLiteral("name"), name))
                    .isEmpty();
    };
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return explorer() && lineOf(explorer(), QStringLiteral("docs")).isValid(); }, false},
        {QStringLiteral("the server stops; create a file"),
         [&] {
             m_server->stop();
             click(find(window(), QStringLiteral("New file")));
             QVERIFY(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
             type(name);
             key(Qt::Key_Return);
         },
         // Listed, and marked as not stored: the server doesn't have it.
         [&] { return lineOf(explorer(), name).isValid() && unsent(); }},
        {QStringLiteral("the server is back"),
         [&] {
             m_server->restart();
             QVERIFY(m_server->isRunning());
         },
         // The app reconnects by itself and sends what it kept; the mark goes.
         [&] { return stored() && lineOf(explorer(), name).isValid() && !unsent(); }},
    });
    inTheDark();
}

void TestJourneys::actOnEachHome_data()
{
    QTest::addColumn<int>("action");
    for (int i = 0; i < homeActions().size(); ++i) {
        const HomeAction &action = homeActions()[i];
        QTest::addRow("%s presses %s", qPrintable(action.person), qPrintable(action.target)) << i;
    }
}

void TestJourneys::actOnEachHome()
{
    QFETCH(int, action);
    const HomeAction &home = homeActions()[action];
    const QString target = seed().longTexts && !home.longTarget.isEmpty() ? home.longTarget : home.target;
    signIn(home.person, false);
    if (QTest::currentTestFailed())
        return;
    run({{QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
          [&] { return find(window(), target); }, true, home.cutAt900}});
    if (QTest::currentTestFailed())
        return;
    if (!home.holds.table.isEmpty())
        run({{QStringLiteral("press ") + home.target,
         [&] {
             // The press is what changes it.
             QVERIFY(read(home.holds) != home.holds.value);
             click(find(window(), target));
         },
         [&] { return read(home.holds) == home.holds.value; }}});
    inTheDark();
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
