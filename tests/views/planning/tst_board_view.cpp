// The board against the local server: cards by status, drops with synthetic drag
// events as a product owner and as a developer, and a move whose write fails.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/planning/board_column.h"
#include "views/planning/board_column_model.h"
#include "views/planning/board_view.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");

enum Column { ready, inProgress, blocked, inReview, done };

QStringList keysOf(const BoardColumn *column)
{
    QStringList keys;
    for (const BoardCardData &card : column->model()->cards())
        keys.append(card.story.meta.key);
    return keys;
}

//! Drags \a text over \a column and drops it there; whether the drop was taken.
bool dragAndDrop(BoardColumn *column, const QString &text, bool leaveFirst = false)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = column->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &enter);
    if (!column->isDragOver())
        return false;
    if (leaveFirst) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(column, &leave);
        return column->isDragOver();
    }
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &drop);
    return drop.isAccepted();
}

BoardCardData card(const QString &id, const QString &title = {})
{
    BoardCardData data;
    data.story.id = id;
    data.story.title = title;
    return data;
}

} // namespace

class TestBoardView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columnModelTellsNarrowChanges();
    void cardsByStatus();
    void productOwnerMovesAnyStory();
    void dropsThatAreRefused();
    void failedMoveGoesBack();
    void developerMovesOnlyOwnStories();

private:
    QJsonObject serverStory(const QString &id);
    std::unique_ptr<ProjectModel> modelFor(const QString &meId, const QString &name);

    QTemporaryDir m_folder;
    DesktopAppearance m_desktop;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<ProjectModel> m_model;
    QString m_ada;
    QString m_omar;
    QString m_projectId;
};

void TestBoardView::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ada = m_server->createUser(QStringLiteral("ada@example.com"), password);
    m_omar = m_server->createUser(QStringLiteral("omar@example.com"), password);
    m_projectId = m_server->createProject(m_ada, QStringLiteral("Acme"));
    m_server->addProjectMember(m_projectId, m_omar, {QStringLiteral("developer")});
    const auto file = [this](const QString &id, const QJsonObject &story) {
        return QJsonObject{{"project_id", m_projectId}, {"id", id}, {"name", story["key"].toString() + ".md"},
                           {"parent_id", QJsonValue::Null}, {"type", "file"}, {"kind", "markdown"},
                           {"doc_role", "story"}, {"story", story}, {"feeds", QJsonArray()}};
    };
    m_server->insertRows(QStringLiteral("files"), {
        file(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}}),
        file(QStringLiteral("e-2"), {{"key", "ac-1"}, {"status", "ready"}, {"type", "epic"}}),
        file(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "ready"}, {"owner", ""}, {"points", 3}, {"epic", "ac-1"}}),
        file(QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "in_progress"}, {"owner", m_omar}, {"points", 5}}),
        file(QStringLiteral("s-4"), {{"key", "AC-4"}, {"status", "Blocked"}, {"points", 8}}),
    });
    m_server->insertRows(QStringLiteral("file_versions"), {
        QJsonObject{{"project_id", m_projectId}, {"file_id", "e-1"}, {"v", 1}, {"status", "approved"}, {"content", "# Checkout\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "e-2"}, {"v", 1}, {"status", "approved"}, {"content", "# Shadow\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "s-2"}, {"v", 1}, {"status", "draft"},
                    {"content", "# Saved cards\n\n**Status:** Ready · **Owner:** Unassigned · **Points:** 3\n"}},
    });

    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    await(m_account->load());
    QVERIFY(m_account->people().contains(m_omar));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_model = modelFor(m_ada, QStringLiteral("ada"));
}

std::unique_ptr<ProjectModel> TestBoardView::modelFor(const QString &meId, const QString &name)
{
    Project project;
    project.id = m_projectId;
    project.key = QStringLiteral("AC");
    project.members = {Member{m_ada, {Role::po}, true}, Member{m_omar, {Role::developer}}};
    auto model = std::make_unique<ProjectModel>(project, meId, name, name);
    await(model->load());
    return model;
}

void TestBoardView::cleanupTestCase()
{
    m_model.reset();
    m_account.reset();
}

QJsonObject TestBoardView::serverStory(const QString &id)
{
    const QJsonArray rows = await(Backend::db().execute(
        Query(QStringLiteral("files")).select(QStringLiteral("story")).eq(QStringLiteral("id"), id)));
    return rows.isEmpty() ? QJsonObject() : rows.first()[QLatin1String("story")].toObject();
}

void TestBoardView::columnModelTellsNarrowChanges()
{
    BoardColumnModel model;
    QAbstractItemModelTester tester(&model);
    model.setCards({card("a"), card("b"), card("c")});
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setCards({card("a"), card("c", "new title"), card("d"), card("e")});
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 3);
    QCOMPARE(reset.size(), 0);

    // An equal list announces nothing; a new order resets.
    model.setCards(model.cards());
    QCOMPARE(removed.size() + inserted.size() + changed.size() + reset.size(), 3);
    model.setCards({card("e"), card("a")});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.card(0).story.id, "e");
}

void TestBoardView::cardsByStatus()
{
    BoardView board(*m_model, *m_account, *m_theme);
    for (BoardColumn *column : board.columns())
        QAbstractItemModelTester tester(column->model());
    QCOMPARE(board.title(), "All work");
    QCOMPARE(board.hint(), "No sprint is running, so the board shows every story");
    // Epics never show; a status with a capital letter is in no column.
    QCOMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{"AC-3"});
    QCOMPARE(keysOf(board.columns()[blocked]), QStringList{});
    // The first epic of a key, letter case aside, names the card's epic; the owner by first name.
    QCOMPARE(board.columns()[ready]->model()->card(0).epic, "Checkout");
    QCOMPARE(board.columns()[inProgress]->model()->card(0).owner, "omar");

    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.resize(599, 600);
    QCOMPARE(board.columns()[ready]->width(), 503);
    board.resize(1200, 600);
    QCOMPARE(board.columns()[ready]->width(), 219);

    QSignalSpy opened(&board, &BoardView::openRequested);
    QListView *list = board.columns()[ready]->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), "s-2");
}

void TestBoardView::productOwnerMovesAnyStory()
{
    BoardView board(*m_model, *m_account, *m_theme);
    QVERIFY(dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-3")));
    QVERIFY(!board.columns()[done]->isDragOver());
    QTRY_COMPARE(keysOf(board.columns()[done]), QStringList{"AC-3"});
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{});
    QTRY_COMPARE(serverStory(QStringLiteral("s-3"))["status"].toString(), "done");
    QVERIFY(TestSupport::serverActivity(m_projectId, 1).contains(QStringLiteral("moved AC-3 to Done")));
    QCOMPARE(board.failure(), QString());
    // Back again, for the cases after.
    QVERIFY(dragAndDrop(board.columns()[inProgress], QStringLiteral("vantoly-story:s-3")));
    QTRY_COMPARE(serverStory(QStringLiteral("s-3"))["status"].toString(), "in_progress");
}

void TestBoardView::dropsThatAreRefused()
{
    BoardView board(*m_model, *m_account, *m_theme);
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("s-2")));
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:gone")));
    // The highlight follows the drag in and out.
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-2"), true));
    QCOMPARE(keysOf(board.columns()[done]), QStringList{});
}

void TestBoardView::failedMoveGoesBack()
{
    BoardView board(*m_model, *m_account, *m_theme);
    m_server->stop();
    QVERIFY(dragAndDrop(board.columns()[inReview], QStringLiteral("vantoly-story:s-2")));
    QTRY_VERIFY(!board.failure().isEmpty());
    QVERIFY2(board.failure().startsWith(QLatin1String("Couldn't move AC-2: ")), qPrintable(board.failure()));
    QTRY_COMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});
    QCOMPARE(keysOf(board.columns()[inReview]), QStringList{});
    QCOMPARE(m_model->files().value(QStringLiteral("s-2")).story->status, "ready");
    m_server->restart();
}

void TestBoardView::developerMovesOnlyOwnStories()
{
    await(Backend::db().auth().signIn(QStringLiteral("omar@example.com"), password));
    Account omar(Backend::db());
    omar.watch();
    QTRY_VERIFY(omar.me().has_value());
    std::unique_ptr<ProjectModel> model = modelFor(m_omar, QStringLiteral("omar"));
    BoardView board(*model, omar, *m_theme);
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-2")));
    QVERIFY(dragAndDrop(board.columns()[inReview], QStringLiteral("vantoly-story:s-3")));
    QTRY_COMPARE(serverStory(QStringLiteral("s-3"))["status"].toString(), "in_review");
    QCOMPARE(board.failure(), QString());
}

QTEST_MAIN(TestBoardView)
#include "tst_board_view.moc"
