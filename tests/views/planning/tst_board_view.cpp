// The board against the local server: cards by status, drops with synthetic drag
// events as a product owner and as a developer, a drag started by the mouse, moves from
// the keyboard and the card's menu, Tab from the page to the cards with their focus ring,
// the page scrolling, and a move whose write fails.

#include "core/models/board_column_model.h"
#include "core/project/project_model.h"
#include "views/planning/board_column.h"
#include "views/planning/board_view.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/focus_marks.h"
#include "../../support/planning_project.h"
#include "../../support/shown_text.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QJsonArray>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using TestSupport::await;

namespace {

// Indexes into BoardView::columns(), left to right. The card's menu lists its statuses in the same
// order, so the values index its actions too.
enum Column { ready, inProgress, blocked, inReview, done };

// The keys of the column's cards in row order, read from the model and not from what is painted.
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
    // The events go straight to the column, with no drag loop of the platform running. sendEvent()
    // returns only after the event is handled, so the data can live on the stack.
    QMimeData data;
    data.setText(text);
    const QPoint at = column->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &enter);
    // A column shows by its highlight that it would take the drag. Without it no drop is sent, and
    // the result is false.
    if (!column->isDragOver())
        return false;
    // With leaveFirst nothing is dropped, and the result has another meaning: whether the
    // highlight is still on after the drag has left. False is then the good answer.
    if (leaveFirst) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(column, &leave);
        return column->isDragOver();
    }
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(column, &drop);
    return drop.isAccepted();
}

//! Every change the board's column models announce, as "<column> <sign><first row>"
//! with + inserted, - removed, ~ changed, and "<column> reset".
class ColumnLog
{
public:
    // Attaches to the models as they are now, so cards filled in while the board was built do not
    // appear in the log. The column number in an entry is the index in columns().
    explicit ColumnLog(const BoardView &board)
    {
        for (int column = 0; column < board.columns().size(); ++column) {
            BoardColumnModel *model = board.columns()[column]->model();
            // Checks alongside the log that the model's signals and row counts agree, and reports
            // a breach as a test failure.
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(model));
            // Makes the handlers for rowsInserted and rowsRemoved, whose first argument is the
            // parent index. That is invalid in a flat list, so the row comes from the second
            // argument: a card inserted at row 1 of the first column gives "0 +1". The last row is
            // not logged, so a range gives one entry.
            const auto entry = [this, column](QChar sign) {
                return [this, column, sign](const QModelIndex &from, int first = 0) {
                    m_entries.append(QStringLiteral("%1 %2%3").arg(column).arg(sign).arg(from.isValid() ? from.row() : first));
                };
            };
            QObject::connect(model, &QAbstractItemModel::rowsInserted, entry(u'+'));
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, entry(u'-'));
            // Here the index is the first changed cell itself, so its row can be used directly.
            QObject::connect(model, &QAbstractItemModel::dataChanged,
                             [this, column](const QModelIndex &from) { m_entries.append(QStringLiteral("%1 ~%2").arg(column).arg(from.row())); });
            QObject::connect(model, &QAbstractItemModel::modelReset,
                             [this, column] { m_entries.append(QStringLiteral("%1 reset").arg(column)); });
        }
    }

    //! The entries since the last call.
    QStringList take() { return std::exchange(m_entries, {}); }

private:
    // Held by pointer because a QObject can be neither copied nor moved within the vector.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QStringList m_entries;
};

// A card with just an id and a title, enough to tell the same card from a changed one.
BoardCardData card(const QString &id, const QString &title = {})
{
    BoardCardData data;
    data.story.id = id;
    data.story.title = title;
    return data;
}

} // namespace

// The cases run in the order declared and share one model and one server project. Those that move
// or add stories put them back, so that the next finds AC-2 in Ready and AC-3 in In progress. The
// developer's case signs in as someone else and leaves AC-3 in review, so it has to stay last.
class TestBoardView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columnModelTellsNarrowChanges();
    void cardsByStatus();
    void storyChangesTouchOnlyTheirCards();
    void productOwnerMovesAnyStory();
    void dropsThatAreRefused();
    void pressAndMoveDragsACard();
    void keysAndMenuMoveTheFocusedCard();
    void tabFromThePageToTheCards();
    void pageScrollsToEveryCard();
    void markupInTheSprintNameShowsAsWritten();
    void failedMoveGoesBack();
    void developerMovesOnlyOwnStories();

private:
    // Declared before the model, so that it is also destroyed after it.
    std::unique_ptr<TestSupport::PlanningProject> m_acme;
    std::unique_ptr<ProjectModel> m_model;
};

// Seeds the edge cases along with the plain ones: two epics whose keys differ only in letter case,
// a story with an empty owner, and one whose status is spelled with a capital.
void TestBoardView::initTestCase()
{
    m_acme = std::make_unique<TestSupport::PlanningProject>();
    QVERIFY(m_acme->isReady());
    const TestSupport::PlanningProject &acme = *m_acme;
    acme.server().insertRows(QStringLiteral("files"), {
        acme.storyFile(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}}),
        acme.storyFile(QStringLiteral("e-2"), {{"key", "ac-1"}, {"status", "ready"}, {"type", "epic"}}),
        acme.storyFile(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "ready"}, {"owner", ""}, {"points", 3}, {"epic", "ac-1"}}),
        acme.storyFile(QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "in_progress"}, {"owner", acme.omar()}, {"points", 5}}),
        acme.storyFile(QStringLiteral("s-4"), {{"key", "AC-4"}, {"status", "Blocked"}, {"points", 8}}),
    });
    acme.server().insertRows(QStringLiteral("file_versions"), {
        acme.firstVersion(QStringLiteral("e-1"), QStringLiteral("approved"), QStringLiteral("# Checkout\n")),
        acme.firstVersion(QStringLiteral("e-2"), QStringLiteral("approved"), QStringLiteral("# Shadow\n")),
        acme.firstVersion(QStringLiteral("s-2"), QStringLiteral("draft"),
                          QStringLiteral("# Saved cards\n\n**Status:** Ready · **Owner:** Unassigned · **Points:** 3\n")),
    });
    // Loaded once the rows are in place, and as ada, whom the cases below treat as the product
    // owner.
    m_model = acme.load(acme.ada(), QStringLiteral("ada"));
}

// The model goes first, while the project it was loaded from still exists.
void TestBoardView::cleanupTestCase()
{
    m_model.reset();
    m_acme.reset();
}

// setCards() takes a whole new list and has to work out the smallest changes itself, matching
// cards by id. Views depend on this: a reset would cost them their current row, while narrow
// signals leave the other cards alone.
void TestBoardView::columnModelTellsNarrowChanges()
{
    BoardColumnModel model;
    QAbstractItemModelTester tester(&model);
    model.setCards({card("a"), card("b"), card("c")});
    // The spies come after the first fill, so they count only what the later lists cause.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // From a, b, c to a, c, d, e: b goes from row 1, c moves up into that row and has a new title,
    // and d and e are appended.
    model.setCards({card("a"), card("c", "new title"), card("d"), card("e")});
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 1);
    QCOMPARE(changed.size(), 1);
    // Row 1, not 2: the change is announced after b is gone, with c in its new place.
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(inserted.size(), 1);
    // The two new cards are announced as a single range, rows 2 to 3.
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 3);
    QCOMPARE(reset.size(), 0);

    // An equal list announces nothing; a new order resets.
    model.setCards(model.cards());
    // Still the one removal, one insertion and one change from the step before.
    QCOMPARE(removed.size() + inserted.size() + changed.size() + reset.size(), 3);
    // Here e comes ahead of a, the reverse of their order before. That cannot be told as removals
    // and insertions around cards that stay, so one reset stands for all of it.
    model.setCards({card("e"), card("a")});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.card(0).story.id, "e");
}

// Covers what a fresh board shows without a sprint: which stories get a card and where, the names
// on the cards, the column widths, and that a click opens the story.
void TestBoardView::cardsByStatus()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    // The tester goes over the filled model as it is constructed, so it need not live longer than
    // its round of the loop.
    for (BoardColumn *column : board.columns())
        QAbstractItemModelTester tester(column->model());
    QCOMPARE(board.title(), "All work");
    QCOMPARE(board.hint(), "No sprint is running, so the board shows every story");
    // Epics never show; a status with a capital letter is in no column.
    QCOMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{"AC-3"});
    // AC-4 has the status "Blocked", which is not the same as "blocked".
    QCOMPARE(keysOf(board.columns()[blocked]), QStringList{});
    // The first epic of a key, letter case aside, names the card's epic; the owner by first name.
    QCOMPARE(board.columns()[ready]->model()->card(0).epic, "Checkout");
    QCOMPARE(board.columns()[inProgress]->model()->card(0).owner, "omar");

    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.resize(599, 600);
    // Five columns of this width would take 2515 pixels, far more than the 599 of the board, so
    // the narrow layout does not squeeze them to fit.
    QCOMPARE(board.columns()[ready]->width(), 503);
    board.resize(1200, 600);
    // On the wide board they share the room: 5 times 219 is 1095, which leaves 105 of the 1200
    // pixels for margins and gaps.
    QCOMPARE(board.columns()[ready]->width(), 219);

    QSignalSpy opened(&board, &BoardView::openRequested);
    QListView *list = board.columns()[ready]->list();
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QCOMPARE(opened.size(), 1);
    // The signal carries the file's id, not the key AC-2.
    QCOMPARE(opened[0][0].toString(), "s-2");
}

// Edits the model directly, without the server, and reads from the log which rows the board
// touched. The steps build on each other, so each one's expected rows depend on the changes before
// it.
void TestBoardView::storyChangesTouchOnlyTheirCards()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    // A copy of the files as they were, used at the end to undo the edits in the shared model.
    const ProjectModel::Files saved = m_model->files();
    const QString tenth = QStringLiteral("s-10");
    // A copy of s-2 under a new id and key. It keeps the status ready, the 3 points and the epic
    // ac-1.
    FileRow extra = saved.value(QStringLiteral("s-2"));
    extra.id = tenth;
    extra.story->key = QStringLiteral("AC-10");
    // Created after the board, so the first fill is not in the log.
    ColumnLog log(board);
    // Edits one file, then runs the pending events so that the board has caught up before the
    // checks. For an id that is not there yet, the edit starts from an empty row.
    const auto change = [this](const QString &id, const std::function<void(FileRow &)> &edit) {
        m_model->changeFiles({id}, [&](ProjectModel::Files &files) { edit(files[id]); });
        QCoreApplication::processEvents();
    };

    // A new story joins its column where its key sorts, numbers by value.
    change(tenth, [&extra](FileRow &file) { file = extra; });
    // Compared as text, "AC-10" would come before "AC-2".
    QCOMPARE(keysOf(board.columns()[ready]), (QStringList{"AC-2", "AC-10"}));
    QCOMPARE(log.take(), QStringList{"0 +1"});

    // A status change moves one card between two columns; the other cards stay as they are.
    change(QStringLiteral("s-3"), [](FileRow &file) { file.story->status = QStringLiteral("ready"); });
    QCOMPARE(keysOf(board.columns()[ready]), (QStringList{"AC-2", "AC-3", "AC-10"}));
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{});
    // The order matters: the card leaves In progress before it joins Ready, so it is never in both
    // columns at once. It lands at row 1, between AC-2 and AC-10.
    QCOMPARE(log.take(), (QStringList{"1 -0", "0 +1"}));

    // A change that keeps the card's place changes that row; a new key moves it.
    change(tenth, [](FileRow &file) { file.story->points = 13; });
    QCOMPARE(log.take(), QStringList{"0 ~2"});
    // 3 for AC-2, 5 for AC-3 and the new 13.
    QCOMPARE(board.columns()[ready]->model()->points(), 21);
    change(tenth, [](FileRow &file) { file.story->key = QStringLiteral("AC-1"); });
    QCOMPARE(keysOf(board.columns()[ready]), (QStringList{"AC-1", "AC-2", "AC-3"}));
    // A move within the column is told as a removal from row 2 and an insertion at row 0, not as a
    // reset.
    QCOMPARE(log.take(), (QStringList{"0 -2", "0 +0"}));

    // An epic's new title reaches the cards of its stories.
    change(QStringLiteral("e-1"), [](FileRow &file) { file.story->type = QStringLiteral("story"); });
    // With e-1 turned into a story, e-2 is the first epic left that fits "ac-1", so the stories
    // that carry this key now name "Shadow".
    QCOMPARE(board.columns()[ready]->model()->card(1).epic, "Shadow");
    log.take();

    // A story gone takes its card along.
    m_model->changeFiles({tenth, QStringLiteral("s-3"), QStringLiteral("e-1")}, [&saved, &tenth](ProjectModel::Files &files) {
        // Undoes the whole case in one change: s-10 goes, and s-3 and e-1 return to their saved
        // rows for the cases that follow.
        files.remove(tenth);
        files[QStringLiteral("s-3")] = saved.value(QStringLiteral("s-3"));
        files[QStringLiteral("e-1")] = saved.value(QStringLiteral("e-1"));
    });
    QTRY_COMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{"AC-3"});
    QCOMPARE(board.columns()[ready]->model()->card(0).epic, "Checkout");
}

// Follows one drop all the way: accepted by the column, shown on the board, written to the server
// and recorded in the project's activity.
void TestBoardView::productOwnerMovesAnyStory()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    // The text a drag carries is a fixed prefix followed by the story's file id.
    QVERIFY(dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-3")));
    QVERIFY(!board.columns()[done]->isDragOver());
    // Polled, as are the server's values below: the drop is accepted before the move is complete.
    QTRY_COMPARE(keysOf(board.columns()[done]), QStringList{"AC-3"});
    QCOMPARE(keysOf(board.columns()[inProgress]), QStringList{});
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-3"))["status"].toString(), "done");
    QVERIFY(TestSupport::serverActivity(m_acme->projectId(), 1).contains(QStringLiteral("moved AC-3 to Done")));
    QCOMPARE(board.failure(), QString());
    // Back again, for the cases after.
    QVERIFY(dragAndDrop(board.columns()[inProgress], QStringLiteral("vantoly-story:s-3")));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-3"))["status"].toString(), "in_progress");
}

// Three drags that must end without a move: text without the story prefix, a story the project
// does not have, and a good drag that leaves again before the drop.
void TestBoardView::dropsThatAreRefused()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("s-2")));
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:gone")));
    // The highlight follows the drag in and out.
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-2"), true));
    QCOMPARE(keysOf(board.columns()[done]), QStringList{});
}

// The other cases send the drop events themselves; this one proves that the mouse starts a drag at
// all, and that what it carries is what a column accepts.
void TestBoardView::pressAndMoveDragsACard()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    board.resize(1200, 700);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QListView *list = board.columns()[ready]->list();
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());

    // The drag a press and two moves start; it lives until control returns to the loop.
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    // The two moves are 4 + 4 = 8 and 40 + 30 = 70 pixels from the press. Qt's default distance
    // for starting a drag is 10, so the second one is well past it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(list->viewport(), at + QPoint(4, 4));
    QTest::mouseMove(list->viewport(), at + QPoint(40, 30));
    // The drag is a child of the list that started it, which is how the test gets hold of it.
    const QDrag *drag = list->findChild<QDrag *>();
    QVERIFY2(drag, "no drag started");
    QVERIFY(drag->mimeData());
    // Copied out now, because the drag and its data do not outlast the return to the event loop.
    const QString payload = drag->mimeData()->text();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(40, 30));
    QCOMPARE(payload, "vantoly-story:s-2");

    // What the drag carries, dropped on another column, writes the story's new status.
    QVERIFY(dragAndDrop(board.columns()[inProgress], payload));
    // The cards are sorted by key, so AC-2 goes above AC-3 no matter where it was dropped.
    QTRY_COMPARE(keysOf(board.columns()[inProgress]), (QStringList{"AC-2", "AC-3"}));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "in_progress");
    // Back to Ready, for the cases after.
    QVERIFY(dragAndDrop(board.columns()[ready], payload));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "ready");
}

// The same move by keyboard and by menu. After a move by key the focus must follow the card into
// its new column, or the next key would act on another card.
void TestBoardView::keysAndMenuMoveTheFocusedCard()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    board.resize(1200, 700);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // Keyboard focus needs an active window, which being exposed does not guarantee.
    QApplication::setActiveWindow(&board);
    QListView *readyList = board.columns()[ready]->list();
    // The click gives the list the focus and makes the card the current one, the one the keys act
    // on.
    QTest::mouseClick(readyList->viewport(), Qt::LeftButton, {},
                      readyList->visualRect(readyList->model()->index(0, 0)).center());
    QTRY_VERIFY(readyList->hasFocus());

    // Ctrl+Right writes the next status; the card keeps the focus in its new column.
    QTest::keyClick(readyList, Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(keysOf(board.columns()[inProgress]), (QStringList{"AC-2", "AC-3"}));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "in_progress");
    QListView *progressList = board.columns()[inProgress]->list();
    QTRY_VERIFY(progressList->hasFocus());
    // AC-2 sorts above AC-3, so row 0 is the card that was moved.
    QCOMPARE(progressList->currentIndex().row(), 0);

    // Ctrl+Left from the first column goes nowhere; from the second, back.
    QTest::keyClick(progressList, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "ready");
    QTRY_VERIFY(readyList->hasFocus());
    QTest::keyClick(readyList, Qt::Key_Left, Qt::ControlModifier);
    // Lets a move that should not happen come to light before the check.
    QCoreApplication::processEvents();
    QCOMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});

    // Shift+F10 opens the card's menu of statuses; the current one is checked and off.
    QTest::keyClick(readyList, Qt::Key_F10, Qt::ShiftModifier);
    // The key press has returned with the menu still open, so the menu does not block and can be
    // fetched as the active popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList labels;
    for (const QAction *action : menu->actions())
        labels.append(action->text());
    QCOMPARE(labels, (QStringList{"Ready", "In progress", "Blocked", "In review", "Done"}));
    // The status the card already has stays in the list for orientation, but cannot be chosen.
    QVERIFY(menu->actions()[0]->isChecked() && !menu->actions()[0]->isEnabled());
    menu->actions()[inReview]->trigger();
    // Triggering an action from code does not close the menu as a click would.
    menu->close();
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "in_review");
    QTRY_COMPARE(keysOf(board.columns()[inReview]), QStringList{"AC-2"});
    // Back to Ready, for the cases after.
    QVERIFY(dragAndDrop(board.columns()[ready], QStringLiteral("vantoly-story:s-2")));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "ready");
}

// Follows the keyboard from a field outside the board into the first column, then along with a
// card that is moved there and back.
void TestBoardView::tabFromThePageToTheCards()
{
    // A field of the page before the board, as the desk has.
    QWidget page;
    // Created before the board because Qt's tab order follows the order in which widgets are
    // created. The page owns both and deletes them.
    auto *field = new QLineEdit(&page);
    auto *board = new BoardView(*m_model, m_acme->account(), m_acme->theme(), &page);
    field->setGeometry(0, 0, 200, 30);
    board->setGeometry(0, 40, 1200, 700);
    page.resize(1200, 740);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QApplication::setActiveWindow(&page);
    // Focus checks mean nothing until the window is active, so this is waited for and not just
    // requested.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QListView *readyList = board->columns()[ready]->list();
    QListView *progressList = board->columns()[inProgress]->list();

    // The Tab stops are the columns with cards: not the scrollers, not an empty column.
    QCOMPARE(TestSupport::tabStops(board), (QList<QWidget *>{readyList, progressList}));
    // The focus ring shows on the current card for the keyboard only.
    QCOMPARE(TestSupport::focusLooks({readyList}, Qt::TabFocusReason, false), QStringList{});
    QCOMPARE(TestSupport::focusLooks({readyList}, Qt::MouseFocusReason, true), QStringList{});

    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), readyList);
    QVERIFY(board->columns()[ready]->showsFocus());
    // Arriving by Tab also makes the first card current, so there is a card for the ring and the
    // keys.
    QCOMPARE(readyList->currentIndex().row(), 0);

    // Ctrl+Right moves the card; the keyboard and its ring go with it.
    QTest::keyClick(readyList, Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "in_progress");
    QTRY_COMPARE(QApplication::focusWidget(), progressList);
    QVERIFY(board->columns()[inProgress]->showsFocus());
    // Looks the current row's key up in the column, so the check is about the card and not its
    // position.
    QCOMPARE(keysOf(board->columns()[inProgress]).at(progressList->currentIndex().row()), "AC-2");
    // Moves the card back, which also tests that the focus returns with it.
    QTest::keyClick(progressList, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-2"))["status"].toString(), "ready");
    QTRY_COMPARE(QApplication::focusWidget(), readyList);
    QVERIFY(board->columns()[ready]->showsFocus());
}

void TestBoardView::pageScrollsToEveryCard()
{
    // Twelve more ready stories: the column grows and the page scrolls down to the last.
    const ProjectModel::Files saved = m_model->files();
    QStringList ids;
    // Twelve ids, s-10 to s-21.
    for (int i = 10; i < 22; ++i)
        ids.append(QStringLiteral("s-%1").arg(i));
    // The rows go into the model only, not to the server. They are copies of s-2, so they are
    // ready too, and their keys take the number from the id: s-10 becomes AC-10.
    m_model->changeFiles(ids, [&](ProjectModel::Files &files) {
        for (const QString &id : ids) {
            FileRow row = saved.value(QStringLiteral("s-2"));
            row.id = id;
            row.story->key = QStringLiteral("AC-%1").arg(id.sliced(2));
            files.insert(id, row);
        }
    });
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    board.resize(1200, 600);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QListView *list = board.columns()[ready]->list();
    // The twelve new stories and AC-2.
    QTRY_COMPARE(list->model()->rowCount(), 13);
    QCoreApplication::processEvents();

    // The column shows every card itself; the page, not the column, scrolls.
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    // Every column stacks its cards from its top, however many the tallest holds.
    const QListView *shorter = board.columns()[inProgress]->list();
    // Both tops are mapped to the board, since positions within their own columns could not be
    // compared.
    QCOMPARE(shorter->mapTo(&board, QPoint()).y(), list->mapTo(&board, QPoint()).y());
    // Direct children only, to get the page's own scroller and not one further down inside the
    // board.
    auto *page = board.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(page);
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    // Row 12 is the last of the 13 cards.
    const QRect last = list->visualRect(list->model()->index(12, 0));
    QVERIFY(list->viewport()->rect().contains(last));
    // The card's bottom edge in board coordinates: with the page scrolled to its end, it must lie
    // inside the board's height.
    const QPoint bottom = list->viewport()->mapTo(&board, last.bottomLeft());
    QVERIFY2(bottom.y() < board.height(), qPrintable(QString::number(bottom.y())));

    // Takes the copies out of the shared model again.
    m_model->changeFiles(ids, [&ids](ProjectModel::Files &files) {
        for (const QString &id : ids)
            files.remove(id);
    });
}

// A running sprint gives the board its title. The name holds tags that a rich text label would
// swallow, so finding it unchanged among the shown texts proves it is drawn as plain text.
void TestBoardView::markupInTheSprintNameShowsAsWritten()
{
    const QString name = QStringLiteral("<b>Bold</b> <i>run</i>");
    m_model->changeFacts([&name](QJsonObject &facts) {
        facts.insert(QStringLiteral("sprint"),
                     QJsonObject{{"number", 9}, {"name", name}, {"days", QJsonArray{"Mon", "Tue"}}, {"today", 0}, {"doneBefore", QJsonArray()}});
    });
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QCOMPARE(board.title(), name);
    QVERIFY2(TestSupport::shownTexts(board).contains(name), qPrintable(TestSupport::shownTexts(board).join(u'|')));
    // Without the sprint the shared model goes back to showing all work.
    m_model->changeFacts([](QJsonObject &facts) { facts.remove(QStringLiteral("sprint")); });
}

// The column accepts the drop before the write has been tried, so a failure can only be told
// afterwards: the message names the story, and both the card and the model return to the old
// status.
void TestBoardView::failedMoveGoesBack()
{
    BoardView board(*m_model, m_acme->account(), m_acme->theme());
    // Stopped after the board is built, so that only the move runs into it.
    m_acme->server().stop();
    QVERIFY(dragAndDrop(board.columns()[inReview], QStringLiteral("vantoly-story:s-2")));
    QTRY_VERIFY(!board.failure().isEmpty());
    // Only the start is compared; the reason after the colon is not fixed here.
    QVERIFY2(board.failure().startsWith(QLatin1String("Couldn't move AC-2: ")), qPrintable(board.failure()));
    QTRY_COMPARE(keysOf(board.columns()[ready]), QStringList{"AC-2"});
    QCOMPARE(keysOf(board.columns()[inReview]), QStringList{});
    QCOMPARE(m_model->files().value(QStringLiteral("s-2")).story->status, "ready");
    // The next case signs in and needs the server again.
    m_acme->server().restart();
}

// A developer may move AC-3, which is Omar's own, but not AC-2, which has no owner. The refusal
// comes from the board, before anything is written.
void TestBoardView::developerMovesOnlyOwnStories()
{
    // Changes the user of the shared backend connection, so from here on requests run as Omar and
    // no longer as ada.
    await(Backend::db().auth().signIn(QStringLiteral("omar@example.com"), TestSupport::StoryProject::password));
    Account omar(Backend::db());
    omar.watch();
    // The account learns who is signed in only after a while, and the board is to be built with
    // that known.
    QTRY_VERIFY(omar.me().has_value());
    std::unique_ptr<ProjectModel> model = m_acme->load(m_acme->omar(), QStringLiteral("omar"));
    BoardView board(*model, omar, m_acme->theme());
    QVERIFY(!dragAndDrop(board.columns()[done], QStringLiteral("vantoly-story:s-2")));
    QVERIFY(dragAndDrop(board.columns()[inReview], QStringLiteral("vantoly-story:s-3")));
    // The server has taken the write as well, with Omar signed in and not the product owner.
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("s-3"))["status"].toString(), "in_review");
    QCOMPARE(board.failure(), QString());
}

QTEST_MAIN(TestBoardView)
#include "tst_board_view.moc"
