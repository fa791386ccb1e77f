/*
 * Drives the checklist toggle through a ProjectModel against a local server, then compares the
 * model, the stored row and the activity feed. One server and one signed-in user serve the whole
 * run, while each test gets a new project, a new model and one item that is not done. The order
 * matters: the backend is configured and signed in before a model is built on it, and the model is
 * loaded before the item is put. The refusal tests then change the member's role on the server, so
 * the model still starts a toggle that the server turns down.
 */
#include "core/backend/backend.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");
const QString checklist = QStringLiteral("checklist");

} // namespace

// Ticking the release checklist against the local server: one item's writes in click
// order, and a refused toggle taken back.
class TestChecklistEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestSupport::ServerFixture>();
        QVERIFY(m_server->isRunning());
        m_userId = m_server->createUser(QStringLiteral("sam@example.com"), password);
        Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
        await(Backend::db().auth().signIn(QStringLiteral("sam@example.com"), password));
    }

    // The item id k1 is the same in each test, which works because the project around it is new
    // each time.
    void init()
    {
        m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
        Project project;
        project.id = m_projectId;
        project.members = {Member{m_userId, {Role::devops}, true}};
        m_model = std::make_unique<ProjectModel>(Backend::db(),
                                                 project, m_userId, QStringLiteral("sam"), QStringLiteral("Sam"));
        await(m_model->load());
        await(ProjectEdits::of(*m_model).records().putRecord(checklist, m_item.id, m_item.toJson()));
    }

    void cleanup() { m_model.reset(); }

    void rapidClicksEndWithTheLastOne()
    {
        // Each click toggles the item as the row shows it then, before the earlier writes end.
        std::vector<QCoro::Task<>> clicks;
        // The tasks are stored, not awaited, so each call reads the row that the call before it
        // has just changed. Starting from not done, the clicks pass in false, true, false, true,
        // false, and the fifth leaves the item done. An even count would end where it began.
        for (int i = 0; i < 5; ++i)
            clicks.push_back(ProjectEdits::of(*m_model).records().toggleChecklist(m_model->checklist().first()));
        // Nothing has been awaited yet, so this holds only if a toggle shows in the model at once.
        QVERIFY(m_model->checklist().first().done);
        for (QCoro::Task<> &click : clicks)
            await(std::move(click));
        QVERIFY(serverItem().done);
        // Five clicks leave five alternating lines. A merged write would show as a missing line, a
        // reordered one as two equal lines side by side.
        QCOMPARE(TestSupport::serverActivity(m_projectId, 5),
                 (QStringList{"checked off \u201cTag the build\u201d", "reopened \u201cTag the build\u201d",
                              "checked off \u201cTag the build\u201d", "reopened \u201cTag the build\u201d",
                              "checked off \u201cTag the build\u201d"}));
    }

    void refusedToggleIsTakenBack()
    {
        readOnly();
        QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(*m_model).records().toggleChecklist(m_item)));
        QCOMPARE(m_model->checklist(), QList<ChecklistItem>{m_item});
        QVERIFY(m_model->activity().isEmpty());
    }

    void refusedToggleKeepsALaterChange()
    {
        readOnly();
        // Left running, so its local tick is in place and its refusal still to come when the
        // rename arrives.
        QCoro::Task<> click = ProjectEdits::of(*m_model).records().toggleChecklist(m_item);
        // Meanwhile another client's change of the item arrives.
        ChecklistItem renamed = m_item;
        // The copy has the new text and is not done. Taking the toggle back by restoring the whole
        // old row would bring the old text back, which the last comparison rules out.
        renamed.text = QStringLiteral("Tag the release build");
        m_model->changeRecords(checklist, {m_item.id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(m_item.id, renamed.toJson()); });
        QVERIFY(TestSupport::failure<std::exception>(std::move(click)));
        QCOMPARE(m_model->checklist(), QList<ChecklistItem>{renamed});
    }

private:
    //! The member may no longer edit the project, so the server refuses record writes.
    void readOnly()
    {
        await(Backend::db().execute(Query(QStringLiteral("project_members"))
                                        .update({{"roles", QJsonArray{"stakeholder"}}})
                                        .eq(QStringLiteral("project_id"), m_projectId)
                                        .eq(QStringLiteral("user_id"), m_userId)));
    }

    // Reads the stored row past the model, which tells a saved toggle from one that is only shown.
    ChecklistItem serverItem()
    {
        const QJsonArray rows = await(Backend::db().execute(Query(QStringLiteral("project_records"))
                                                                .select(QStringLiteral("data"))
                                                                .eq(QStringLiteral("project_id"), m_projectId)
                                                                .eq(QStringLiteral("collection"), checklist)
                                                                .eq(QStringLiteral("id"), m_item.id)));
        return rows.isEmpty() ? ChecklistItem{} : ChecklistItem::fromJson(rows.first()[QLatin1String("data")]);
    }

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<ProjectModel> m_model;
    QString m_userId;
    QString m_projectId;
    const ChecklistItem m_item{QStringLiteral("k1"), QStringLiteral("Tag the build"), false, QStringLiteral("Sam")};
};

QTEST_GUILESS_MAIN(TestChecklistEdits)
#include "tst_checklist_edits.moc"
