// The backlog against the local server: totals and chips, filter and search over the
// cards, new epics and stories typed in place, and what a stakeholder does not see.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/planning/backlog_card.h"
#include "views/planning/backlog_style.h"
#include "views/planning/backlog_view.h"
#include "views/planning/filter_chip.h"
#include "views/planning/new_story_row.h"
#include "views/planning/story_table.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");

enum Chip { all, ready, inProgress, blocked, inReview, done };

QStringList keysOf(const BacklogCard *card)
{
    QStringList keys;
    for (const StoryRow &row : card->table()->rows())
        keys.append(row.meta.key);
    return keys;
}

} // namespace

class TestBacklogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void totalsAndCards();
    void filterAndSearch();
    void collapsing();
    void tableRowsByWidth();
    void newEpicWithReturn();
    void newStoryInAnEpic();
    void emptyProjectAndStakeholder();

private:
    std::unique_ptr<ProjectModel> modelFor(const QString &projectId, const QString &meId, Role role);

    QTemporaryDir m_folder;
    DesktopAppearance m_desktop;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<ProjectModel> m_model;
    QString m_ada;
    QString m_omar;
    QString m_projectId;
    QString m_emptyId;
};

void TestBacklogView::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ada = m_server->createUser(QStringLiteral("ada@example.com"), password);
    m_omar = m_server->createUser(QStringLiteral("omar@example.com"), password);
    m_projectId = m_server->createProject(m_ada, QStringLiteral("Acme"));
    m_emptyId = m_server->createProject(m_ada, QStringLiteral("Blank"));
    m_server->addProjectMember(m_projectId, m_omar, {QStringLiteral("developer")});
    const auto file = [this](const QString &id, const QJsonObject &story) {
        return QJsonObject{{"project_id", m_projectId}, {"id", id}, {"name", story["key"].toString() + ".md"},
                           {"parent_id", QJsonValue::Null}, {"type", "file"}, {"kind", "markdown"},
                           {"doc_role", "story"}, {"story", story}, {"feeds", QJsonArray()}};
    };
    m_server->insertRows(QStringLiteral("files"), {
        file(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}}),
        file(QStringLiteral("e-9"), {{"key", "AC-9"}, {"status", "ready"}, {"type", "epic"}}),
        file(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "done"}, {"points", 2}, {"epic", "AC-1"}}),
        file(QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "blocked"}, {"owner", m_omar}, {"points", 1}, {"epic", "ac-1"}}),
        file(QStringLiteral("s-4"), {{"key", "AC-4"}, {"status", "ready"}, {"points", 0}}),
    });
    m_server->insertRows(QStringLiteral("file_versions"), {
        QJsonObject{{"project_id", m_projectId}, {"file_id", "e-1"}, {"v", 1}, {"status", "approved"}, {"content", "# Checkout\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "s-2"}, {"v", 1}, {"status", "approved"}, {"content", "# Saved cards\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "s-3"}, {"v", 1}, {"status", "approved"}, {"content", "# Gift wrap\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "s-4"}, {"v", 1}, {"status", "approved"}, {"content", "# Receipts\n"}},
    });
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    m_account->watch();
    QTRY_VERIFY(m_account->me().has_value());
    QTRY_VERIFY(m_account->people().contains(m_omar));
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_model = modelFor(m_projectId, m_ada, Role::po);
}

std::unique_ptr<ProjectModel> TestBacklogView::modelFor(const QString &projectId, const QString &meId, Role role)
{
    Project project;
    project.id = projectId;
    project.key = QStringLiteral("AC");
    project.members = {Member{meId, {role}, true}};
    auto model = std::make_unique<ProjectModel>(project, meId, QStringLiteral("ada"), QStringLiteral("ada"));
    await(model->load());
    return model;
}

void TestBacklogView::cleanupTestCase()
{
    m_model.reset();
    m_account.reset();
}

void TestBacklogView::totalsAndCards()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    view.resize(1000, 800);
    QCOMPARE(view.hint(), "3 stories · 2 epics · 2 of 3 points done · no sprint yet");
    QCOMPARE(view.percent(), 66);
    QCOMPARE(view.chips()[all]->count(), 3);
    QCOMPARE(view.chips()[blocked]->count(), 1);
    QCOMPARE(view.chips()[inReview]->count(), 0);
    const QList<BacklogCard *> cards = view.cards();
    QCOMPARE(cards.size(), 3);
    QCOMPARE(keysOf(cards[0]), (QStringList{"AC-2", "AC-3"}));
    QCOMPARE(cards[0]->summary(), "1/2 · 2/3 pt");
    QCOMPARE(cards[1]->message(), "No stories yet.");
    QVERIFY(cards[2]->isLoose());
    QCOMPARE(keysOf(cards[2]), QStringList{"AC-4"});
    QVERIFY(view.newEpicButton()->isVisibleTo(&view));
    QVERIFY(view.newStoryButton()->isVisibleTo(&view));
    QVERIFY(!view.isEmptyShown());

    // The epic's title opens its document.
    QSignalSpy opened(&view, &BacklogView::openRequested);
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->titleRect().center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), "e-1");
}

void TestBacklogView::filterAndSearch()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    view.resize(1000, 800);
    view.chips()[blocked]->click();
    QVERIFY(view.chips()[blocked]->isOn());
    QVERIFY(!view.chips()[all]->isOn());
    QList<BacklogCard *> cards = view.cards();
    QCOMPARE(keysOf(cards[0]), QStringList{"AC-3"});
    QVERIFY(!cards[0]->isDimmed());
    QVERIFY(cards[1]->isDimmed());
    QCOMPARE(cards[1]->message(), "No stories yet.");
    QCOMPARE(keysOf(cards[2]), QStringList{});
    // Choosing the selected chip again keeps it; counts ignore the filter.
    view.chips()[blocked]->click();
    QVERIFY(view.chips()[blocked]->isOn());
    QCOMPARE(view.chips()[all]->count(), 3);

    view.chips()[done]->click();
    QCOMPARE(view.cards()[0]->message(), QString());
    QCOMPARE(keysOf(view.cards()[0]), QStringList{"AC-2"});
    view.chips()[all]->click();

    // The owner is found by display name, though the story stores a user id.
    QVERIFY(m_account->people().value(m_omar).name.contains(QLatin1String("omar")));
    view.search()->setText(QStringLiteral("  OMAR\t"));
    QTRY_COMPARE(keysOf(view.cards()[0]), QStringList{"AC-3"});
    view.search()->setText(QStringLiteral("receipts"));
    QTRY_COMPARE(keysOf(view.cards()[0]), QStringList{});
    cards = view.cards();
    QCOMPARE(cards[0]->message(), "No stories match the filter.");
    QVERIFY(cards[0]->isDimmed());
    QCOMPARE(keysOf(cards[2]), QStringList{"AC-4"});
    // Spaces only let every story through, but still dim the epic without stories.
    view.search()->setText(QStringLiteral("   "));
    QTRY_COMPARE(keysOf(view.cards()[0]), (QStringList{"AC-2", "AC-3"}));
    QVERIFY(view.cards()[1]->isDimmed());
    // Searching and filtering kept every card; only their rows changed.
    QCOMPARE(view.cards(), cards);
}

void TestBacklogView::collapsing()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    view.resize(1000, 800);
    BacklogCard *card = view.cards()[0];
    const int open = card->height();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->chevronRect().center());
    QTRY_VERIFY(view.cards()[0]->height() < open);
    QVERIFY(!view.cards()[0]->table()->isVisibleTo(view.cards()[0]));
    // The collapsed state follows the key through a refresh.
    m_model->changeFacts([](QJsonObject &facts) { facts.insert(QStringLiteral("note"), 1); });
    QTest::qWait(1);
    QTRY_VERIFY(!view.cards()[0]->table()->isVisibleTo(view.cards()[0]));
}

void TestBacklogView::tableRowsByWidth()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    const QList<StoryRow> rows = view.cards()[0]->table()->rows();
    const BacklogStyle style = BacklogStyle::build(m_theme->styles());
    StoryTable table(style, m_theme->styles(), *m_model, *m_account);
    table.setRows(rows, 519);
    QVERIFY(table.isCompact());
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "omar · Backlog · 1pt", "Blocked"}));
    table.setRows(rows, 759);
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "Backlog", "1pt", "Blocked"}));
    table.setRows(rows, 760);
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "omar", "Backlog", "1pt", "Blocked"}));
    // A story without an owner, done, so never shaping.
    QCOMPARE(table.texts(0), (QStringList{"AC-2", "Saved cards", "Unassigned", "Backlog", "2pt", "Done"}));
}

void TestBacklogView::newEpicWithReturn()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    QSignalSpy opened(&view, &BacklogView::openRequested);
    view.newEpicButton()->click();
    QVERIFY(view.addRow()->isVisibleTo(&view));
    QCOMPARE(view.addRow()->field()->placeholderText(), "What's the epic about?");
    QVERIFY(!view.addRow()->addButton()->isEnabled());
    QTest::keyClick(view.addRow()->field(), Qt::Key_Return);
    QVERIFY(!view.addRow()->isVisibleTo(&view));
    QTRY_COMPARE(opened.size(), 1);
    const QString id = opened[0][0].toString();
    QCOMPARE(m_model->files().value(id).story->type, "epic");
    QTRY_COMPARE(view.cards().size(), 4);
    QCOMPARE(view.failure(), QString());
}

void TestBacklogView::newStoryInAnEpic()
{
    BacklogView view(*m_model, *m_account, *m_theme);
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(1);
    QSignalSpy opened(&view, &BacklogView::openRequested);
    view.newStoryButton()->click();
    QCOMPARE(view.addRow()->field()->placeholderText(), "What's the story about?");
    view.addRow()->field()->setText(QStringLiteral("half typed"));
    BacklogCard *epic = view.cards()[0];
    QTest::mouseClick(epic, Qt::LeftButton, {}, epic->addRect().center());
    QCOMPARE(view.addRow()->field()->placeholderText(), "A story in AC-1: what's it about?");
    QCOMPARE(view.addRow()->field()->text(), QString());
    // Esc closes the row.
    QTest::keyClick(view.addRow()->field(), Qt::Key_Escape);
    QVERIFY(!view.addRow()->isVisibleTo(&view));
    QTest::mouseClick(epic, Qt::LeftButton, {}, epic->addRect().center());
    QTest::keyClicks(view.addRow()->field(), QStringLiteral("Gift cards"));
    QVERIFY(view.addRow()->addButton()->isEnabled());
    view.addRow()->addButton()->click();
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(m_model->files().value(opened[0][0].toString()).story->epic, "AC-1");
    QTRY_VERIFY(keysOf(view.cards()[0]).size() == 3);
}

void TestBacklogView::emptyProjectAndStakeholder()
{
    std::unique_ptr<ProjectModel> empty = modelFor(m_emptyId, m_ada, Role::po);
    BacklogView view(*empty, *m_account, *m_theme);
    QCOMPARE(view.hint(), "0 stories · 0 epics · 0 of 0 points done · no sprint yet");
    QCOMPARE(view.percent(), 0);
    QVERIFY(view.isEmptyShown());
    QVERIFY(view.cards().isEmpty());
    QVERIFY(view.newEpicButton()->isVisibleTo(&view));
    QVERIFY(!view.newStoryButton()->isVisibleTo(&view));

    std::unique_ptr<ProjectModel> watching = modelFor(m_projectId, m_ada, Role::stakeholder);
    BacklogView readOnly(*watching, *m_account, *m_theme);
    readOnly.resize(1000, 800);
    QVERIFY(!readOnly.newEpicButton()->isVisibleTo(&readOnly));
    QVERIFY(!readOnly.newStoryButton()->isVisibleTo(&readOnly));
    QCOMPARE(readOnly.cards()[0]->addRect(), QRect());
}

QTEST_MAIN(TestBacklogView)
#include "tst_backlog_view.moc"
