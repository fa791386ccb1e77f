// The story card against the local server: a user changes status, owner, points,
// sprint, epic and release on the card, and the story's row, its draft's status line
// and the activity lines follow.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/stories/epic_card_view.h"
#include "views/stories/release_menu.h"
#include "views/stories/status_menu.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_fields.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/menu_items.h"
#include "../../support/story_project.h"

#include <QJsonArray>
#include <QMenu>
#include <QTest>

using Hosted::Query;
using TestSupport::await;
using TestSupport::menuItem;

// The two tests share one project and one model and depend on their order: the second asks for
// seven activity lines, six of which come from the edits made by the first.
class TestStoryCardEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void editsReachTheServer();
    void epicReleaseReachesTheServer();

private:
    QStringList serverActivity(qsizetype atLeast);

    const Styles m_styles = Styles::build(Appearance::light);
    const StoryStyles m_stories = StoryStyles::build(Appearance::light);
    // Declared before the model that is loaded from it, so it is destroyed after the model.
    std::unique_ptr<TestSupport::StoryProject> m_acme;
    std::unique_ptr<ProjectModel> m_model;
};

// The rows go in before load(), so the model starts with them. The epic carries the release Beta
// and the story has no epic yet, which lets the test watch the story inherit Beta later. The
// epic's title, Checkout, comes from the heading of its version.
void TestStoryCardEdits::initTestCase()
{
    m_acme = std::make_unique<TestSupport::StoryProject>();
    QVERIFY(m_acme->isReady());
    const TestSupport::StoryProject &acme = *m_acme;
    acme.server().insertRows(QStringLiteral("files"), {
        acme.storyFile(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}, {"release", "Beta"}}),
        acme.storyFile(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "ready"}, {"owner", ""}, {"points", 3}, {"sprint", 0}}),
    });
    acme.server().insertRows(QStringLiteral("file_versions"), {
        acme.firstVersion(QStringLiteral("e-1"), QStringLiteral("approved"), QStringLiteral("# Checkout\n")),
        acme.firstVersion(QStringLiteral("s-2"), QStringLiteral("draft"),
                          QStringLiteral("# Saved cards\n\n**Status:** Ready · unassigned · 3 pts\n\nAs a buyer …\n")),
    });

    m_model = acme.load(acme.ada(), QStringLiteral("ada"));
    QVERIFY(!m_model->error());
    // Gamma has to exist before the cards' release menus can offer it. Setting it up also logs an
    // activity line, which serverActivity() allows for.
    await(ProjectEdits::of(*m_model).planning().updateRelease(QStringLiteral("Gamma"), std::nullopt, std::nullopt, QStringLiteral("planned"), std::nullopt));
}

// The model goes first, as it was loaded from the project.
void TestStoryCardEdits::cleanupTestCase()
{
    m_model.reset();
    m_acme.reset();
}

// One line more than asked for is awaited, because setting up Gamma logged one too:
// serverActivity(6) waits for seven. The filter then drops that line, since it names no story key.
QStringList TestStoryCardEdits::serverActivity(qsizetype atLeast)
{
    // The lines of the stories, without the release set up first.
    return TestSupport::serverActivity(m_acme->projectId(), atLeast + 1).filter(QStringLiteral("AC-"));
}

void TestStoryCardEdits::editsReachTheServer()
{
    StoryCardView card(m_styles, m_stories, *m_model, modelStoryWriter(*m_model, m_acme->account()));
    card.setPeople(m_acme->account().people());
    const QString id = QStringLiteral("s-2");
    // Set once, as the document screen does: the card follows the story on its own.
    card.setStory(id, *m_model->files().value(id).story);

    // One change at a time, as a person makes them; each shows at once in the card.
    menuItem(card.statusMenu()->menu(), QStringLiteral("In progress"))->trigger();
    // Read straight after the trigger with no wait, so the card shows the new status before the
    // server has been asked for anything.
    QCOMPARE(card.statusMenu()->status(), QStringLiteral("in_progress"));
    // Waits for the edit to reach the server before the next one starts. That fixes the order of
    // the log, and the exact size shows that one edit writes one line.
    QCOMPARE(serverActivity(1).size(), 1);
    menuItem(card.ownerMenu()->menu(), QStringLiteral("omar"))->trigger();
    QCOMPARE(card.ownerMenu()->title(), QStringLiteral("omar"));
    QCOMPARE(serverActivity(2).size(), 2);
    // Above the limit on purpose: the log, the row and the draft below all have 100. The card
    // itself passes on the number as typed, so the limit is applied after it.
    card.pointsField()->setText(QStringLiteral("250"));
    card.pointsField()->commit();
    QCOMPARE(serverActivity(3).size(), 3);
    card.sprintField()->setText(QStringLiteral("2"));
    card.sprintField()->commit();
    QCOMPARE(serverActivity(4).size(), 4);
    menuItem(card.epicMenu()->menu(), QStringLiteral("AC-1 \u00B7 Checkout"))->trigger();
    QCOMPARE(serverActivity(5).size(), 5);
    // The story has no release of its own yet, so joining the epic is enough to show the epic's,
    // marked as such.
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("Beta (epic)"));
    menuItem(card.releaseMenu()->menu(), QStringLiteral("Gamma"))->trigger();
    // Choosing the owner the story has already writes and logs nothing.
    menuItem(card.ownerMenu()->menu(), QStringLiteral("omar"))->trigger();

    // The whole list is compared, so a line for choosing omar a second time would appear here as a
    // seventh entry.
    QCOMPARE(serverActivity(6), (QStringList{
        QStringLiteral("moved AC-2 to In progress"),
        QStringLiteral("set the owner of AC-2 to omar"),
        QStringLiteral("set the points of AC-2 to 100"),
        QStringLiteral("set the sprint of AC-2 to 2"),
        QStringLiteral("set the epic of AC-2 to AC-1"),
        QStringLiteral("set the release of AC-2 to Gamma"),
    }));
    const QJsonObject story = m_acme->serverStory(id);
    QCOMPARE(story["status"].toString(), QStringLiteral("in_progress"));
    QCOMPARE(story["owner"].toString(), m_acme->omar());
    QCOMPARE(story["points"].toInteger(), 100);
    QCOMPARE(story["sprint"].toInteger(), 2);
    QCOMPARE(story["epic"].toString(), QStringLiteral("AC-1"));
    QCOMPARE(story["release"].toString(), QStringLiteral("Gamma"));
    QCOMPARE(card.failure(), QString());

    const QJsonArray versions = await(Backend::db().execute(
        Query(QStringLiteral("file_versions")).select(QStringLiteral("content")).eq(QStringLiteral("file_id"), id)));
    // Six edits, still one version: each rewrote the draft in place instead of adding a version.
    QCOMPARE(versions.size(), 1);
    // The draft's status line follows every field.
    const QString content = versions.first()["content"].toString();
    QVERIFY2(content.contains(QLatin1String("**Status:** In progress")) && content.contains(QLatin1String("**Owner:** omar"))
                 && content.contains(QLatin1String("**Points:** 100")) && content.contains(QLatin1String("**Release:** Gamma")),
             qPrintable(content));
}

// Choosing "No release" removes the key from the epic's story on the server rather than storing an
// empty text. The title changes at once, but the row has to be waited for.
void TestStoryCardEdits::epicReleaseReachesTheServer()
{
    EpicCardView card(m_styles, m_stories, *m_model, modelStoryWriter(*m_model, m_acme->account()));
    card.setEpic(QStringLiteral("e-1"), *m_model->files().value(QStringLiteral("e-1")).story);
    menuItem(card.releaseMenu()->menu(), QStringLiteral("No release"))->trigger();
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("No release"));
    QTRY_COMPARE(m_acme->serverStory(QStringLiteral("e-1")).contains(QLatin1String("release")), false);
    // Six lines from editsReachTheServer() and this one make seven.
    QVERIFY(serverActivity(7).contains(QStringLiteral("set the release of AC-1 to none")));
    QCOMPARE(card.failure(), QString());
}

// The Q_OBJECT class lives in this .cpp, so its generated moc code is included right after.
QTEST_MAIN(TestStoryCardEdits)
#include "tst_story_card_edits.moc"
