// The designer's home reads the change request's state from the backend; a read
// overtaken by a newer one must not win when the replies come back out of order.
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "views/homes/designer/designer_sections.h"
#include "views/homes/frame/home_context.h"

#include "../../support/fixed_site.h"
#include "../../support/home_fixture.h"
#include "../../support/home_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport::HomeStore;

class TestDesignerReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void overtakenReadIsDropped();

private:
    TestSupport::HomeFixture m_home;
    TestSupport::FixedSite m_site;
};

void TestDesignerReads::initTestCase()
{
    Backend::configureForTesting(m_site.url(), QStringLiteral("key"), m_site.url());
    m_site.hold();
}

void TestDesignerReads::overtakenReadIsDropped()
{
    Store store({Role::designer}, Backend::db());
    store.file(QStringLiteral("cr14"), QStringLiteral("CR-14.md"), QStringLiteral("change"), QStringLiteral("markdown"),
               {V{QStringLiteral("draft")}});
    Account account(Backend::db());
    const Homes::Context context = m_home.context(*store.model, account);
    Homes::Designer::Sections sections(context);
    QSignalSpy read(&sections, &Homes::Designer::Sections::crStateRead);
    const auto stateReads = [this] {
        QList<qsizetype> indexes;
        const QByteArrayList held = m_site.held();
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (held.at(i).contains("/projects?") && held.at(i).contains("state"))
                indexes.append(i);
        }
        return indexes;
    };
    QTRY_COMPARE(stateReads().size(), 1);
    // A new version of the request reads again while the first read is out.
    store.file(QStringLiteral("cr14"), QStringLiteral("CR-14.md"), QStringLiteral("change"), QStringLiteral("markdown"),
               {V{QStringLiteral("approved")}, V{QStringLiteral("draft")}});
    QTRY_COMPARE(stateReads().size(), 2);

    // The newer read answers first, the older one after it: the newer stays.
    m_site.answerHeld(stateReads().at(1), 200, R"([{"state":{"crState":"approved"}}])");
    QTRY_COMPARE(sections.crState(), QStringLiteral("approved"));
    m_site.answerHeld(stateReads().at(0), 200, R"([{"state":{"crState":"pending"}}])");
    QTest::qWait(300);
    QCOMPARE(sections.crState(), QStringLiteral("approved"));
    QCOMPARE(read.size(), 1);
}

QTEST_MAIN(TestDesignerReads)
#include "tst_designer_reads.moc"
