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
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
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
    //! The step's write fails on purpose: its failure sentence shows, and only later
    //! steps may not show it any more.
    bool fails = false;
};

//! What the server must hold after a step: in \a table, \a rows rows matching \a where
//! whose \a column (or, for a record, the \a field inside it) reads \a value, or holds
//! it somewhere when \a within.
struct Holds
{
    QString table;
    QList<std::pair<QString, QString>> where;
    QString column;
    QString field;
    QString value;
    bool within = false;
    int rows = 1;
};

//! One thing a user does on a role's screens.
struct Gesture
{
    enum class Kind {
        press,  //!< a click on what reads \a text
        beside, //!< a click on what reads \a text nearest to the focus, as after typing
        open,   //!< clicks down the explorer's lines of the path \a text
        type,   //!< \a text typed where the focus is
        choose, //!< a click on the item of the open menu that reads \a text
        key,    //!< \a key pressed where the focus is
    };
    Kind kind;
    QString text;
    //! The text in the long-text data, where it differs.
    QString longText = {};
    //! A new screen: swept at every width.
    bool sweep = false;
    Qt::Key key = Qt::Key_unknown;
};

Gesture press(const QString &name, const QString &longName = {})
{
    return {Gesture::Kind::press, name, longName};
}

Gesture pressBeside(const QString &name)
{
    return {Gesture::Kind::beside, name};
}

Gesture open(const QString &path)
{
    return {Gesture::Kind::open, path, {}, true};
}

Gesture typed(const QString &text)
{
    return {Gesture::Kind::type, text};
}

Gesture choose(const QString &item, bool sweep = false)
{
    return {Gesture::Kind::choose, item, {}, sweep};
}

Gesture pressKey(Qt::Key key)
{
    return {Gesture::Kind::key, QKeySequence(key).toString(), {}, false, key};
}

//! Makes a dialog that opened over the window the active one, as the window manager does.
void toTheDialog()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (dialog && dialog != QApplication::activeWindow())
        activate(dialog);
}

//! The open menu's item reading \a text, or null.
QAction *menuItem(const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(), [&](const QAction *action) {
        return QString(action->text()).replace(QLatin1String("&&"), QLatin1String("&")) == text;
    });
    return found == actions.cend() ? nullptr : *found;
}

//! Clicks the open menu's item reading \a text.
void clickMenuItem(const QString &text)
{
    QAction *item = menuItem(text);
    QVERIFY2(item, qPrintable(QStringLiteral("no menu item reads ") + text));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    const QPoint middle = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, middle);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, middle);
}

//! What a person does from their first screen in the app (their project's, or the welcome
//! when \a opensProject is false), and what the server holds after it (nothing done past
//! the first screen when \a holds names no table).
struct RoleJourney
{
    QString person;
    QString what;
    QList<Gesture> gestures;
    Holds holds;
    bool opensProject = true;
};

//! Where a record of \a collection has \a field reading \a value.
Holds record(const QString &collection, const QString &field, const QString &value)
{
    return {QStringLiteral("project_records"), {{QStringLiteral("collection"), collection}}, QStringLiteral("data"), field,
            value};
}

//! Where the version \a v of the file \a file has \a column reading \a value.
Holds version(const QString &file, int v, const QString &column, const QString &value, bool within = false)
{
    return {QStringLiteral("file_versions"),
            {{QStringLiteral("file_id"), file}, {QStringLiteral("v"), QString::number(v)}},
            column,
            {},
            value,
            within};
}

//! A folder of three small files to upload, the same for the whole run.
const QString &uploads()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        for (int i = 1; i <= 3; ++i) {
            QFile file(folder.filePath(QStringLiteral("journey-upload-%1.md").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write("# Uploaded\n\nBy a journey.\n");
        }
        return folder.path();
    }();
    return path;
}

//! Journeys in the explorer and the documents.
const QList<RoleJourney> &fileJourneys()
{
    static const QString edit = QStringLiteral(" Shown on every page.");
    static const QList<RoleJourney> journeys{
        {QStringLiteral("maya"), QStringLiteral("approves a draft from its version bar"),
         {open(QStringLiteral("docs/prd.md")), press(QStringLiteral("Approve v2"))},
         version(QStringLiteral("prd"), 2, QStringLiteral("status"), QStringLiteral("approved"))},
        {QStringLiteral("maya"), QStringLiteral("edits a block of a document"),
         {open(QStringLiteral("docs/brief.md")), press(QStringLiteral("A storefront with tiered discounts.")), typed(edit),
          press(QStringLiteral("Done"))},
         version(QStringLiteral("brief"), 2, QStringLiteral("content"), edit, true)},
        // The first save of an approved document comes from the pause, with the block still open.
        {QStringLiteral("maya"), QStringLiteral("edits a block of an approved document and pauses"),
         {open(QStringLiteral("docs/epics.md")), press(QStringLiteral("Epics")), typed(QStringLiteral(" and themes"))},
         version(QStringLiteral("epics"), 2, QStringLiteral("content"), QStringLiteral("# Epics and themes"), true)},
        {QStringLiteral("maya"), QStringLiteral("uploads files"),
         {press(QStringLiteral("Upload files")), typed(uploads()), pressKey(Qt::Key_Return),
          typed(QStringLiteral("\"journey-upload-1.md\" \"journey-upload-2.md\" \"journey-upload-3.md\"")),
          pressKey(Qt::Key_Return)},
         {QStringLiteral("files"), {}, QStringLiteral("name"), {}, QStringLiteral("journey-upload-"), true, 3}},
    };
    return journeys;
}

//! Journeys from each role's home.
const QList<RoleJourney> &homeJourneys()
{
    static const QString reply = QStringLiteral("The gold tier needs a darker badge.");
    static const QString question = QStringLiteral("Will gift cards make the 1.1 release?");
    static const QString reason = QStringLiteral("The total is a cent off with two discounts.");
    static const QString goal = QStringLiteral("Gift cards at the checkout");
    static const QString release = QStringLiteral("Gift cards 1.2");
    static const QList<RoleJourney> journeys{
        {QStringLiteral("priya"), QStringLiteral("approves the architecture draft"), {press(QStringLiteral("Approve"))},
         version(QStringLiteral("arch"), 2, QStringLiteral("status"), QStringLiteral("approved"))},
        {QStringLiteral("jonas"), QStringLiteral("acknowledges a change"), {press(QStringLiteral("Acknowledge"))},
         {QStringLiteral("files"), {{"id", "vd32"}}, QStringLiteral("story"), QStringLiteral("note"), {}}},
        // Two stories are in review before.
        {QStringLiteral("jonas"), QStringLiteral("sends a story to review"), {press(QStringLiteral("Send to review"))},
         {QStringLiteral("files"), {}, QStringLiteral("story"), QStringLiteral("status"), QStringLiteral("in_review"), false,
          3}},
        // The story is picked by name: the pane shows the first in review, which the journeys before change.
        {QStringLiteral("lena"), QStringLiteral("verifies the cases and passes a story"),
         {press(QStringLiteral("VD-35 Checkout form")), press(QStringLiteral("Pass: Check: the card form fits a small screen.")),
          press(QStringLiteral("Pass: Check: rotating the phone keeps what was typed.")), press(QStringLiteral("Pass story"))},
         {QStringLiteral("files"), {{"id", "vd35"}}, QStringLiteral("story"), QStringLiteral("status"), QStringLiteral("done")}},
        {QStringLiteral("lena"), QStringLiteral("sends a story back"),
         {press(QStringLiteral("Send back")), typed(reason), pressBeside(QStringLiteral("Send back"))},
         {QStringLiteral("files"), {}, QStringLiteral("story"), QStringLiteral("note"), reason, true}},
        {QStringLiteral("ines"), QStringLiteral("drafts criteria"), {press(QStringLiteral("Draft criteria"))},
         version(QStringLiteral("vd36"), 2, QStringLiteral("status"), QStringLiteral("draft"))},
        {QStringLiteral("theo"), QStringLiteral("replies on a design file"),
         {press(QStringLiteral("Reply on tier-editor.fig")), typed(reply), press(QStringLiteral("Send comment"))},
         record(QStringLiteral("comment"), QStringLiteral("text"), reply)},
        {QStringLiteral("clara"), QStringLiteral("asks the team"),
         {press(QStringLiteral("Ask the team a question or leave feedback")), typed(question),
          press(QStringLiteral("Send comment"))},
         record(QStringLiteral("comment"), QStringLiteral("text"), question)},
        {QStringLiteral("omar"), QStringLiteral("assigns a risk"),
         {press(QStringLiteral("Assign")), choose(QStringLiteral("Lena Novak"))},
         record(QStringLiteral("risk"), QStringLiteral("owner"), QStringLiteral("Lena Novak"))},
        {QStringLiteral("omar"), QStringLiteral("plans a sprint"),
         {press(QStringLiteral("Open a view")), choose(QStringLiteral("Sprints"), true), press(QStringLiteral("Plan a sprint")),
          press(QStringLiteral("Goal, e.g. tier prices at checkout")), typed(goal), press(QStringLiteral("Plan Sprint 6"))},
         {QStringLiteral("projects"), {}, QStringLiteral("facts"), {}, goal, true},
         true},
        {QStringLiteral("omar"), QStringLiteral("plans a release"),
         {press(QStringLiteral("Open a view")), choose(QStringLiteral("Roadmap"), true), press(QStringLiteral("New release")),
          press(QStringLiteral("Name, e.g. v1.0")), typed(release), press(QStringLiteral("Add"))},
         {QStringLiteral("projects"), {}, QStringLiteral("facts"), {}, release, true}},
        {QStringLiteral("sam"), QStringLiteral("ticks a release step"),
         {press(QStringLiteral("Release step 3"), QStringLiteral("Release step 3 (check <b>R&D</b> %2)"))},
         {QStringLiteral("project_records"), {{"collection", "checklist"}, {"id", "k3"}}, QStringLiteral("data"),
          QStringLiteral("done"), QStringLiteral("true")}},
        {QStringLiteral("nora"), QStringLiteral("joins the workspace she is invited to"), {press(QStringLiteral("Join"))},
         {QStringLiteral("workspace_members"), {}, QStringLiteral("role"), {}, QStringLiteral("member")}, false},
    };
    return journeys;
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
    void dragAFileIntoAFolder();
    void approveFromTheTray();
    void editInTheExplorer();
    void welcomeANewAccount();
    void makeAFileDuringAnOutage();
    void browseTheFolders();
    void approveAgainAfterAFailedTry();
    void changeTheRoadmapAfterAFailure();
    void aTileComesWhileTheHomeShows();
    void workOnTheFiles_data() { journeys(fileJourneys()); }
    void workOnTheFiles() { actAs(fileJourneys()); }
    void actOnEachHome_data() { journeys(homeJourneys()); }
    void actOnEachHome() { actAs(homeJourneys()); }

private:
    QWidget *window() const { return m_app->mainWindow(); }
    //! One data row a journey of \a table.
    static void journeys(const QList<RoleJourney> &table);
    //! Signs in and makes the gestures of the data row's journey of \a table.
    void actAs(const QList<RoleJourney> &table);
    //! Runs \a steps in order, checking the invariants after each.
    void run(const QList<Step> &steps);
    void checkInvariants(const QString &step, bool failureShows = false);
    //! Checks the invariants at each sweep width, with the chat open and closed.
    void sweep(const Step &step);
    //! Checks the last screen of a journey once more in the dark appearance.
    void inTheDark();
    //! Writes what the window shows into the build folder, one picture a step.
    void picture(const QString &step);
    //! Starts the stopped server again. It starts on this thread, so the window's wait
    //! for it is not counted as the app's.
    void restartServer();
    //! The stopped server starts again, until the app says "Live" by itself. The failure
    //! sentence of the write tried meanwhile may still show.
    Step serverIsBack();
    //! Signs a demo person in, up to the projects home.
    void signIn(const QString &first, bool keys);
    //! Signs in with \a email and \a password until \a landed.
    void signInAs(const QString &email, const QString &password, bool keys, const std::function<bool()> &landed);
    QJsonArray rows(const Hosted::Query &query) const;
    //! How many versions the server holds as approved.
    qsizetype approvedVersions() const;
    //! What the server holds where \a holds looks, one value a matching row.
    QStringList read(const Holds &holds) const;
    //! True when the server holds what \a holds says.
    bool held(const Holds &holds) const;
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

qsizetype TestJourneys::approvedVersions() const
{
    return rows(Hosted::Query(QStringLiteral("file_versions"))
                    .select(QStringLiteral("file_id"))
                    .eq(QStringLiteral("status"), QStringLiteral("approved")))
        .size();
}

QStringList TestJourneys::read(const Holds &holds) const
{
    Hosted::Query query(holds.table);
    query.select(holds.column);
    for (const auto &[column, value] : holds.where)
        query.eq(column, value);
    QStringList values;
    for (const QJsonValue &row : rows(query)) {
        const QJsonValue value = row.toObject().value(holds.column);
        if (holds.field.isEmpty()) {
            // A record or a list as its JSON text.
            const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
            values.append(value.isObject() || value.isArray() ? QString::fromUtf8(document.toJson(QJsonDocument::Compact))
                                                              : value.toVariant().toString());
            continue;
        }
        // Records arrive as objects or as their JSON text.
        const QJsonObject fields =
            value.isObject() ? value.toObject() : QJsonDocument::fromJson(value.toString().toUtf8()).object();
        values.append(fields.value(holds.field).toVariant().toString());
    }
    return values;
}

bool TestJourneys::held(const Holds &holds) const
{
    const QStringList values = read(holds);
    return std::count_if(values.cbegin(), values.cend(), [&](const QString &value) {
               return holds.within ? value.contains(holds.value) : value == holds.value;
           })
        >= holds.rows;
}

bool TestJourneys::lists(const QString &list, const QString &line) const
{
    const auto *view = qobject_cast<QAbstractItemView *>(find(window(), list));
    if (!view)
        return false;
    const QAbstractItemModel *model = view->model();
    return !model->match(model->index(0, 0), Qt::DisplayRole, line, 1, Qt::MatchExactly).isEmpty();
}

void TestJourneys::checkInvariants(const QString &step, bool failureShows)
{
    QApplication::processEvents();
    const auto stall = m_watchdog->worstStall();
    QVERIFY2(stall <= stallLimit(),
             qPrintable(QStringLiteral("%1: the window did not answer for %2 ms").arg(step).arg(stall.count())));
    const auto fails = [&](const QString &what, const QStringList &found) {
        return QStringLiteral("%1: %2:\n  %3").arg(step, what, found.join(QLatin1String("\n  "))).toLocal8Bit();
    };
    // A page follows a new width or content over a few turns (its refresh, then each
    // nested layout, one turn each; longer on a busy machine): a fault is what stays.
    (void)QTest::qWaitFor([this] { return cutOff(window()).isEmpty() && clippedText(window()).isEmpty(); }, 1000);
    const QStringList cut = cutOff(window());
    QVERIFY2(cut.isEmpty(), fails(QStringLiteral("cut off"), cut).constData());
    const QStringList clipped = clippedText(window());
    QVERIFY2(clipped.isEmpty(), fails(QStringLiteral("text cut mid-letter"), clipped).constData());
    const QStringList marked = notPlain(window());
    QVERIFY2(marked.isEmpty(), fails(QStringLiteral("not shown as typed"), marked).constData());
    // Every other step succeeds: a failure sentence still showing is an earlier one, stale.
    const QStringList failures = failuresShown(window());
    QVERIFY2(failureShows || failures.isEmpty(),
             fails(QStringLiteral("a failure shows after success"), failures).constData());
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
                                .arg(toggled ? QStringLiteral(", chat toggled") : QString()));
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
        QTest::qWait(50); // a frame for the layouts that place on the next turn
        picture(step.what);
        QVERIFY2(happened, qPrintable(step.what + QStringLiteral(": never happened")));
        checkInvariants(step.what, step.fails);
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

void TestJourneys::restartServer()
{
    m_server->restart();
    QVERIFY(m_server->isRunning());
    QApplication::processEvents();
    QTest::qSleep(100); // the watchdog's last look at the wait
    QApplication::processEvents();
    m_watchdog->reset();
}

Step TestJourneys::serverIsBack()
{
    return {QStringLiteral("the server is back"), [this] { restartServer(); },
            [this] { return find(window(), QStringLiteral("Live")) != nullptr; }, false, true};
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
                     QStringLiteral("story"), QStringLiteral("status"), QStringLiteral("in_progress")};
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
             QCOMPARE(read(cardStatus()), QStringList{QStringLiteral("ready")});
             key(Qt::Key_Right, Qt::ControlModifier);
         },
         [&] { return held(cardStatus()); }},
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
    qsizetype before = 0;
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return find(window(), QStringLiteral("Approve")); }, true},
        {QStringLiteral("double-click the first Approve"),
         [&] {
             before = approvedVersions();
             click(find(window(), QStringLiteral("Approve")), true);
         },
         // One press, one document: wait past the point a second approval would land.
         [&] {
             if (approvedVersions() <= before)
                 return false;
             QTest::qWait(500);
             return true;
         }},
    });
    if (!QTest::currentTestFailed())
        QCOMPARE(approvedVersions(), before + 1);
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
        return read({QStringLiteral("files"), {{QStringLiteral("id"), QString(key).remove(u'-').toLower()}},
                     QStringLiteral("story"), QStringLiteral("status")})
            .value(0);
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

void TestJourneys::dragAFileIntoAFolder()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("A drag needs a window system: this journey runs under Xvfb");
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    const auto parentOf = [this](const QString &id) {
        return read({QStringLiteral("files"), {{QStringLiteral("id"), id}}, QStringLiteral("parent_id")}).value(0);
    };
    run({
        // The project opens with docs unfolded: a click on it now would fold it.
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return explorer() && lineOf(explorer(), QStringLiteral("style-guide.md")).isValid(); }},
        {QStringLiteral("drag style-guide.md onto the data folder"),
         [&] {
             QCOMPARE(parentOf(QStringLiteral("style")), QStringLiteral("docs"));
             QAbstractItemView *view = explorer();
             const QModelIndex file = lineOf(view, QStringLiteral("style-guide.md"));
             const QModelIndex folder = lineOf(view, QStringLiteral("data"));
             QVERIFY(file.isValid() && folder.isValid());
             view->scrollTo(file);
             QApplication::processEvents();
             const QPoint from = view->viewport()->mapToGlobal(view->visualRect(file).center());
             const QPoint to = view->viewport()->mapToGlobal(view->visualRect(folder).center());
             QVERIFY(view->viewport()->rect().contains(view->viewport()->mapFromGlobal(to)));
             QVERIFY(dragOnScreen(from, to));
         },
         [&] { return parentOf(QStringLiteral("style")) == QLatin1String("data"); }},
    });
    inTheDark();
}

void TestJourneys::approveFromTheTray()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("The tray needs a window system with a tray: this journey runs under Xvfb beside a tray");
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    auto *icon = m_app->findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    const auto panel = [] { return QApplication::activePopupWidget(); };
    qsizetype before = 0;
    QString draft;
    run({
        {QStringLiteral("click the tray icon"),
         [&] {
             QVERIFY(QTest::qWaitFor([&] { return icon->isVisible() && icon->geometry().isValid(); }));
             QVERIFY(clickOnScreen(icon->geometry().center()));
         },
         [&] { return panel() && find(panel(), QStringLiteral("Approve")); }},
        {QStringLiteral("approve the first draft in the panel"),
         [&] {
             before = approvedVersions();
             QWidget *approve = find(panel(), QStringLiteral("Approve"));
             draft = nameOf(approve->parentWidget());
             click(approve);
         },
         // Stored, and its row gone from the panel.
         [&] { return approvedVersions() == before + 1 && panel() && !find(panel(), draft); }},
    });
    if (panel())
        panel()->close();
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
             restartServer();
         },
         // The app reconnects by itself and sends what it kept; the mark goes.
         [&] { return stored() && lineOf(explorer(), name).isValid() && !unsent(); }},
    });
    inTheDark();
}

void TestJourneys::browseTheFolders()
{
    if (seed().longTexts)
        QSKIP("The folders' lines are named for the demo data");
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    // A folder's first line shows once it unfolds.
    const auto unfold = [&](const QString &folder, const QString &inside) -> Step {
        return {QStringLiteral("unfold ") + folder, [&, folder] { QVERIFY(clickLine(explorer(), folder)); },
                [&, inside] { return lineOf(explorer(), inside).isValid(); }};
    };
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return explorer() && lineOf(explorer(), QStringLiteral("style-guide.md")).isValid(); }},
        unfold(QStringLiteral("data"), QStringLiteral("prices.csv")),
        unfold(QStringLiteral("design"), QStringLiteral("tier-editor.fig")),
        unfold(QStringLiteral("research"), QStringLiteral("interviews.md")),
        {QStringLiteral("open the style guide"), [&] { QVERIFY(clickLine(explorer(), QStringLiteral("style-guide.md"))); },
         [&] { return find(window(), QStringLiteral("style-guide.md")); }},
        // The list's lines and the room below them fit, then don't, as the window gets lower.
        {QStringLiteral("make the window lower, a step at a time"),
         [&] {
             for (int height = 860; height >= 600 && !QTest::currentTestFailed(); height -= 8) {
                 window()->resize(window()->width(), height);
                 QTest::qWait(20);
             }
         },
         [] { return true; }},
    });
    inTheDark();
}

void TestJourneys::approveAgainAfterAFailedTry()
{
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    qsizetype before = 0;
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return find(window(), QStringLiteral("Approve")); }},
        {QStringLiteral("the server stops; approve the first draft"),
         [&] {
             before = approvedVersions();
             m_server->stop();
             click(find(window(), QStringLiteral("Approve")));
         },
         // Refused: it says so, and the button is ready for another try.
         [&] { return !failuresShown(window()).isEmpty(); }, false, true},
        serverIsBack(),
        // Done once the app has the answer too: the server stores the approval a moment before.
        {QStringLiteral("approve it again"), [&] { click(find(window(), QStringLiteral("Approve"))); },
         [&] { return approvedVersions() > before && failuresShown(window()).isEmpty(); }},
    });
    inTheDark();
}

void TestJourneys::changeTheRoadmapAfterAFailure()
{
    signIn(QStringLiteral("omar"), false);
    if (QTest::currentTestFailed())
        return;
    static const QString release = QStringLiteral("After the outage");
    run({
        {QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
         [&] { return find(window(), QStringLiteral("Open a view")); }},
        {QStringLiteral("open the roadmap"),
         [&] {
             click(find(window(), QStringLiteral("Open a view")));
             QVERIFY(QTest::qWaitFor([] { return menuItem(QStringLiteral("Roadmap")); }));
             clickMenuItem(QStringLiteral("Roadmap"));
         },
         [&] { return find(window(), QStringLiteral("Mark released")); }, true},
        {QStringLiteral("the server stops; mark a release released"),
         [&] {
             m_server->stop();
             click(find(window(), QStringLiteral("Mark released")));
         },
         [&] { return !failuresShown(window()).isEmpty(); }, false, true},
        serverIsBack(),
        {QStringLiteral("plan a release"),
         [&] {
             click(find(window(), QStringLiteral("New release")));
             QVERIFY(QTest::qWaitFor([&] { return find(window(), QStringLiteral("Name, e.g. v1.0")); }));
             click(find(window(), QStringLiteral("Name, e.g. v1.0")));
             type(release);
             click(find(window(), QStringLiteral("Add")));
         },
         // What went through clears the earlier failure's sentence.
         [&] { return held({QStringLiteral("projects"), {}, QStringLiteral("facts"), {}, release, true}); }},
    });
    inTheDark();
}

void TestJourneys::aTileComesWhileTheHomeShows()
{
    signIn(QStringLiteral("maya"), false);
    if (QTest::currentTestFailed())
        return;
    static const QString project = QStringLiteral("Field Notes");
    static const QString release = QStringLiteral("Field Notes 1.0");
    run({
        {QStringLiteral("open a project with no release"), [&] { click(find(window(), project)); },
         [&] { return find(window(), QStringLiteral("Next milestone")); }},
        {QStringLiteral("a teammate plans its first release"),
         [&] {
             const QJsonArray found = rows(Hosted::Query(QStringLiteral("projects"))
                                               .select(QStringLiteral("id, facts"))
                                               .eq(QStringLiteral("name"), project));
             QCOMPARE(found.size(), 1);
             const QJsonObject row = found.first().toObject();
             const QJsonValue stored = row.value(QStringLiteral("facts"));
             QJsonObject facts = stored.isObject() ? stored.toObject()
                                                   : QJsonDocument::fromJson(stored.toString().toUtf8()).object();
             facts.insert(QStringLiteral("releases"),
                          QJsonArray{QJsonObject{{"name", release}, {"date", "2027-03-01"}, {"state", "planned"}}});
             rows(Hosted::Query(QStringLiteral("projects"))
                      .update({{QStringLiteral("facts"), facts}})
                      .eq(QStringLiteral("id"), row.value(QStringLiteral("id")).toString())
                      .select(QStringLiteral("id")));
         },
         // The pulse shows its tile as it comes, with no other step.
         [&] {
             const QWidget *caption = find(window(), QStringLiteral("Next release \u00b7 Mar 1"));
             return caption && caption->width() > 0 && caption->height() > 0;
         }},
    });
    inTheDark();
}

void TestJourneys::journeys(const QList<RoleJourney> &table)
{
    QTest::addColumn<int>("journey");
    for (int i = 0; i < table.size(); ++i) {
        const RoleJourney &journey = table[i];
        QTest::addRow("%s %s", qPrintable(journey.person), qPrintable(journey.what)) << i;
    }
}

void TestJourneys::actAs(const QList<RoleJourney> &table)
{
    QFETCH(int, journey);
    const RoleJourney &role = table[journey];
    const auto text = [](const Gesture &gesture) {
        return seed().longTexts && !gesture.longText.isEmpty() ? gesture.longText : gesture.text;
    };
    const auto explorer = [this] { return qobject_cast<QAbstractItemView *>(find(window(), QStringLiteral("Files"))); };
    // What shows once a gesture can be made: its target, enabled, or the explorer's first line on its path.
    const auto ready = [&](const Gesture &gesture) {
        switch (gesture.kind) {
        case Gesture::Kind::press:
        case Gesture::Kind::beside: {
            const QWidget *target = find(window(), text(gesture));
            return target && target->isEnabled();
        }
        case Gesture::Kind::open:
            return explorer() && lineOf(explorer(), gesture.text.section(u'/', 0, 0)).isValid();
        case Gesture::Kind::choose:
            return menuItem(text(gesture)) != nullptr;
        case Gesture::Kind::type:
        case Gesture::Kind::key:
            return true;
        }
        return true;
    };
    const QList<Gesture> &gestures = role.gestures;
    if (role.opensProject) {
        signIn(role.person, false);
        if (QTest::currentTestFailed())
            return;
        run({{QStringLiteral("open the project"), [&] { click(find(window(), seed().project)); },
              [&] { return ready(gestures.first()); }, true}});
    } else {
        const QString email = role.person + QStringLiteral("@vantoly-demo.test");
        signInAs(email, m_passwords.value(email), false, [&] { return ready(gestures.first()); });
    }
    if (QTest::currentTestFailed() || role.holds.table.isEmpty()) {
        inTheDark();
        return;
    }
    // The last gesture is what writes.
    QVERIFY(!held(role.holds));
    QList<Step> steps;
    for (qsizetype i = 0; i < gestures.size(); ++i) {
        const Gesture gesture = gestures[i];
        const std::function<bool()> done = i + 1 == gestures.size()
            ? std::function<bool()>([&] { return held(role.holds); })
            : std::function<bool()>([&, i] { return ready(gestures[i + 1]); });
        std::function<void()> act;
        switch (gesture.kind) {
        case Gesture::Kind::press:
            act = [&, gesture] {
                // A list that builds only the rows in view has it once scrolled to.
                QWidget *target = findScrolling(window(), text(gesture));
                QVERIFY2(target, qPrintable(QStringLiteral("nothing reads ") + text(gesture)));
                click(target);
            };
            break;
        case Gesture::Kind::beside:
            act = [&, gesture] {
                QWidget *focus = QApplication::focusWidget();
                QWidget *target = focus ? findNear(window(), text(gesture), focus) : nullptr;
                QVERIFY2(target, qPrintable(QStringLiteral("nothing beside the focus reads ") + text(gesture)));
                click(target);
            };
            break;
        case Gesture::Kind::open:
            act = [&, gesture] {
                for (const QString &line : gesture.text.split(u'/'))
                    QVERIFY2(QTest::qWaitFor([&] { return clickLine(explorer(), line); }),
                             qPrintable(QStringLiteral("no line reads ") + line));
            };
            break;
        case Gesture::Kind::type:
            act = [&, gesture] {
                toTheDialog();
                type(text(gesture));
            };
            break;
        case Gesture::Kind::choose:
            act = [&, gesture] { clickMenuItem(text(gesture)); };
            break;
        case Gesture::Kind::key:
            act = [&, gesture] {
                toTheDialog();
                key(gesture.key);
            };
            break;
        }
        steps.append({QStringLiteral("%1 %2").arg(QString::number(i + 1), gesture.text), act, done, gesture.sweep});
    }
    run(steps);
    inTheDark();
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
