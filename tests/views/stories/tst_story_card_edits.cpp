// The story card against the local server: a user changes status, owner, points,
// sprint, epic and release on the card, and the story's row, its draft's status line
// and the activity lines follow.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/edits/planning_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/stories/epic_card_view.h"
#include "views/stories/release_menu.h"
#include "views/stories/status_menu.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_fields.h"
#include "views/theme/styles.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/menu_items.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QMenu>
#include <QTest>

using Hosted::Query;
using TestSupport::await;
using TestSupport::menuItem;

namespace {

const QString password = QStringLiteral("a long enough password");


} // namespace

class TestStoryCardEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void editsReachTheServer();
    void epicReleaseReachesTheServer();

private:
    QJsonObject serverStory(const QString &id);
    QStringList serverActivity(qsizetype atLeast);

    const Styles m_styles = Styles::build(Appearance::light);
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<ProjectModel> m_model;
    QString m_ada;
    QString m_omar;
    QString m_projectId;
};

void TestStoryCardEdits::initTestCase()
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
        file(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}, {"release", "Beta"}}),
        file(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "ready"}, {"owner", ""}, {"points", 3}, {"sprint", 0}}),
    });
    m_server->insertRows(QStringLiteral("file_versions"), {
        QJsonObject{{"project_id", m_projectId}, {"file_id", "e-1"}, {"v", 1}, {"status", "approved"},
                    {"content", "# Checkout\n"}},
        QJsonObject{{"project_id", m_projectId}, {"file_id", "s-2"}, {"v", 1}, {"status", "draft"},
                    {"content", "# Saved cards\n\n**Status:** Ready · unassigned · 3 pts\n\nAs a buyer …\n"}},
    });

    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    await(m_account->load());
    QVERIFY(m_account->people().contains(m_omar));

    Project project;
    project.id = m_projectId;
    project.key = QStringLiteral("AC");
    project.members = {Member{m_ada, {Role::po}, true}, Member{m_omar, {Role::developer}}};
    m_model = std::make_unique<ProjectModel>(project, m_ada, QStringLiteral("ada"), QStringLiteral("ada"));
    await(m_model->load());
    QVERIFY(!m_model->error());
    await(m_model->edits<PlanningEdits>().updateRelease(QStringLiteral("Gamma"), std::nullopt, std::nullopt, QStringLiteral("planned"), std::nullopt));
}

void TestStoryCardEdits::cleanupTestCase()
{
    m_model.reset();
    m_account.reset();
}

QJsonObject TestStoryCardEdits::serverStory(const QString &id)
{
    const QJsonArray rows = await(Backend::db().execute(
        Query(QStringLiteral("files")).select(QStringLiteral("story")).eq(QStringLiteral("id"), id)));
    return rows.isEmpty() ? QJsonObject() : rows.first()[QLatin1String("story")].toObject();
}

QStringList TestStoryCardEdits::serverActivity(qsizetype atLeast)
{
    // The lines of the stories, without the release set up first.
    return TestSupport::serverActivity(m_projectId, atLeast + 1).filter(QStringLiteral("AC-"));
}

void TestStoryCardEdits::editsReachTheServer()
{
    StoryCardView card(m_styles, *m_model, modelStoryWriter(*m_model, *m_account));
    card.setPeople(m_account->people());
    const QString id = QStringLiteral("s-2");
    const auto showCurrent = [&] { card.setStory(id, *m_model->files().value(id).story); };
    connect(m_model.get(), &ProjectModel::filesChanged, &card, showCurrent);
    showCurrent();

    // One change at a time, as a person makes them; each shows at once in the card.
    menuItem(card.statusMenu()->menu(), QStringLiteral("In progress"))->trigger();
    QCOMPARE(card.statusMenu()->status(), QStringLiteral("in_progress"));
    QCOMPARE(serverActivity(1).size(), 1);
    menuItem(card.ownerMenu()->menu(), QStringLiteral("omar"))->trigger();
    QCOMPARE(card.ownerMenu()->title(), QStringLiteral("omar"));
    QCOMPARE(serverActivity(2).size(), 2);
    card.pointsField()->setText(QStringLiteral("250"));
    card.pointsField()->commit();
    QCOMPARE(serverActivity(3).size(), 3);
    card.sprintField()->setText(QStringLiteral("2"));
    card.sprintField()->commit();
    QCOMPARE(serverActivity(4).size(), 4);
    menuItem(card.epicMenu()->menu(), QStringLiteral("AC-1 \u00B7 Checkout"))->trigger();
    QCOMPARE(serverActivity(5).size(), 5);
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("Beta (epic)"));
    menuItem(card.releaseMenu()->menu(), QStringLiteral("Gamma"))->trigger();
    // Choosing the owner the story has already writes and logs nothing.
    menuItem(card.ownerMenu()->menu(), QStringLiteral("omar"))->trigger();

    QCOMPARE(serverActivity(6), (QStringList{
        QStringLiteral("moved AC-2 to In progress"),
        QStringLiteral("set the owner of AC-2 to omar"),
        QStringLiteral("set the points of AC-2 to 100"),
        QStringLiteral("set the sprint of AC-2 to 2"),
        QStringLiteral("set the epic of AC-2 to AC-1"),
        QStringLiteral("set the release of AC-2 to Gamma"),
    }));
    const QJsonObject story = serverStory(id);
    QCOMPARE(story["status"].toString(), QStringLiteral("in_progress"));
    QCOMPARE(story["owner"].toString(), m_omar);
    QCOMPARE(story["points"].toInteger(), 100);
    QCOMPARE(story["sprint"].toInteger(), 2);
    QCOMPARE(story["epic"].toString(), QStringLiteral("AC-1"));
    QCOMPARE(story["release"].toString(), QStringLiteral("Gamma"));
    QCOMPARE(card.failure(), QString());

    const QJsonArray versions = await(Backend::db().execute(
        Query(QStringLiteral("file_versions")).select(QStringLiteral("content")).eq(QStringLiteral("file_id"), id)));
    QCOMPARE(versions.size(), 1);
    // The draft's status line follows every field.
    const QString content = versions.first()["content"].toString();
    QVERIFY2(content.contains(QLatin1String("**Status:** In progress")) && content.contains(QLatin1String("**Owner:** omar"))
                 && content.contains(QLatin1String("**Points:** 100")) && content.contains(QLatin1String("**Release:** Gamma")),
             qPrintable(content));
}

void TestStoryCardEdits::epicReleaseReachesTheServer()
{
    EpicCardView card(m_styles, *m_model, modelStoryWriter(*m_model, *m_account));
    card.setEpic(QStringLiteral("e-1"), *m_model->files().value(QStringLiteral("e-1")).story);
    menuItem(card.releaseMenu()->menu(), QStringLiteral("No release"))->trigger();
    QTRY_COMPARE(serverStory(QStringLiteral("e-1")).contains(QLatin1String("release")), false);
    QVERIFY(serverActivity(7).contains(QStringLiteral("set the release of AC-1 to none")));
    QCOMPARE(card.failure(), QString());
}

QTEST_MAIN(TestStoryCardEdits)
#include "tst_story_card_edits.moc"
