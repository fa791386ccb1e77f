/*
 * Checks that the chat list model turns changes in ProjectModel into the smallest matching model
 * signals. Each test starts from a fresh pair of messages, a and b, changes the project model, and
 * counts the signals the list emits. The list is never changed directly; edits go through
 * changeChat, setLive or setChat. Alongside the counts, a model tester watches the list during
 * every test.
 */
#include "core/models/chat_list_model.h"
#include "core/project/project_model.h"
#include "../../support/test_session.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Role and time are fixed, so two messages differ only in id and text.
ChatMessage message(const QString &id, const QString &text = {})
{
    ChatMessage m;
    m.id = id;
    m.role = "assistant";
    m.text = text;
    m.at = "2025-01-31T09:30:00.000Z";
    return m;
}

QStringList idsOf(const ChatListModel &list)
{
    QStringList ids;
    for (int row = 0; row < list.rowCount(); ++row)
        ids.append(list.index(row).data(ChatListModel::IdRole).toString());
    return ids;
}

} // namespace

class TestChatListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void appendInsertsOneRowAndChangesTheFormerLast();
    void updateChangesOneRow();
    void removalTakesOutItsRowAndTheNewLastChanges();
    void frameChangesOnlyItsRow();
    void loadResets();

private:
    // Declared in order of dependence: the list refers to the model and the tester to the list.
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<ChatListModel> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestChatListModel::init()
{
    m_model = std::make_unique<ProjectModel>(TestSupport::offlineClient(), Project{}, "u1", "ada", "Ada");
    m_model->setChat({message("a"), message("b")});
    m_list = std::make_unique<ChatListModel>(*m_model);
    // Checks the model's consistency as its signals arrive and reports a violation as a failure of
    // the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestChatListModel::cleanup()
{
    // Releases the users before what they use. The test object outlives each test, so nothing
    // would be torn down here by itself.
    m_tester.reset();
    m_list.reset();
    m_model.reset();
}

void TestChatListModel::appendInsertsOneRowAndChangesTheFormerLast()
{
    QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(m_list.get(), &QAbstractItemModel::modelReset);
    m_model->changeChat({"c", "d"}, [](QList<ChatMessage> &chat) { chat << message("c") << message("d"); });
    // Both messages arrive in one change, yet each is inserted on its own, so there are two
    // signals.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(idsOf(*m_list), QStringList({"a", "b", "c", "d"}));
    // Only row 1 changes: b was last and no longer is. Row 0 was not last before or after.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QVERIFY(!m_list->index(1).data(ChatListModel::IsLastRole).toBool());
    QVERIFY(m_list->index(3).data(ChatListModel::IsLastRole).toBool());
}

void TestChatListModel::updateChangesOneRow()
{
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    m_model->changeChat({"a"}, [](QList<ChatMessage> &chat) { chat[0].text = "Hello"; });
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(m_list->index(0).data().toString(), QStringLiteral("Hello"));
    QCOMPARE(m_list->index(0).data(ChatListModel::MessageRole).value<ChatMessage>().text, QStringLiteral("Hello"));
    // An equal row announces nothing.
    m_model->changeChat({"a"}, [](QList<ChatMessage> &chat) { chat[0].text = "Hello"; });
    QCOMPARE(changed.size(), 1);
}

void TestChatListModel::removalTakesOutItsRowAndTheNewLastChanges()
{
    QSignalSpy removed(m_list.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    m_model->changeChat({"b"}, [](QList<ChatMessage> &chat) { chat.removeLast(); });
    QCOMPARE(removed.size(), 1);
    QCOMPARE(idsOf(*m_list), QStringList({"a"}));
    // The remaining row keeps its content but is now last, which is a change of IsLastRole.
    QCOMPARE(changed.size(), 1);
    QVERIFY(m_list->index(0).data(ChatListModel::IsLastRole).toBool());
}

void TestChatListModel::frameChangesOnlyItsRow()
{
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    LiveFrame frame;
    frame.id = "b";
    frame.seq = 1;
    frame.text = "Part";
    // setLive takes the whole set of frames, not an addition to it. The calls below rely on that:
    // passing b again unchanged is silent for its row, and an empty set ends it.
    m_model->setLive({{"b", frame}});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(m_list->index(1).data(ChatListModel::LiveRole).value<std::optional<LiveFrame>>(), frame);
    // A message without a frame yields an empty optional, not a blank frame.
    QCOMPARE(m_list->index(0).data(ChatListModel::LiveRole).value<std::optional<LiveFrame>>(), std::nullopt);
    // A frame for a message the chat doesn't hold yet changes no row; an ended one changes its row.
    LiveFrame other = frame;
    other.id = "x";
    m_model->setLive({{"b", frame}, {"x", other}});
    QCOMPARE(changed.size(), 1);
    m_model->setLive({});
    QCOMPARE(changed.size(), 2);
}

void TestChatListModel::loadResets()
{
    QSignalSpy reset(m_list.get(), &QAbstractItemModel::modelReset);
    // Replacing the whole chat is announced as a reset, in contrast to changeChat, which must not
    // cause one.
    m_model->setChat({message("z")});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(idsOf(*m_list), QStringList({"z"}));
}

QTEST_GUILESS_MAIN(TestChatListModel)
#include "tst_chat_list_model.moc"
