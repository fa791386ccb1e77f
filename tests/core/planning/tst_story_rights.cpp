/*
 * Checks who a story belongs to and who may change its status. Ownership is decided by comparing
 * the owner text with the signed-in person, and its outcome is the second input, next to the
 * roles, of the right to move a story. Both tests are tables, and the second also ties that right
 * to the right to plan.
 */
#include "core/planning/story_rights.h"

#include <QTest>

class TestStoryRights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isMine_data();
    void isMine();
    void canMoveStatus_data();
    void canMoveStatus();
};

void TestStoryRights::isMine_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("mine");
    QTest::newRow("user id") << "u-maya" << true << true;
    // An id must match exactly, while full and short names match in any case.
    QTest::newRow("user id, other case") << "U-MAYA" << true << false;
    QTest::newRow("name, any case") << "maya chen" << true << true;
    QTest::newRow("short name") << "MAYA" << true << true;
    QTest::newRow("someone else") << "Jonas" << true << false;
    QTest::newRow("nobody's") << "" << true << false;
    // The owner text would match, but without a signed-in person nothing is theirs.
    QTest::newRow("no person") << "Maya" << false << false;
}

void TestStoryRights::isMine()
{
    QFETCH(QString, owner);
    QFETCH(bool, signedIn);
    QFETCH(bool, mine);
    Person maya;
    maya.id = QStringLiteral("u-maya");
    maya.name = QStringLiteral("Maya Chen");
    maya.shortName = QStringLiteral("Maya");
    QCOMPARE(StoryRights::isMine(owner, signedIn ? std::optional(maya) : std::nullopt), mine);
}

void TestStoryRights::canMoveStatus_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("mine");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("product owner, any story") << QList<Role>{Role::po} << false << true;
    QTest::newRow("project manager, any story") << QList<Role>{Role::pm} << false << true;
    // One sufficient role in the list is enough; the weaker one beside it takes nothing away.
    QTest::newRow("tech lead, any story") << QList<Role>{Role::developer, Role::techLead} << false << true;
    QTest::newRow("developer, own story") << QList<Role>{Role::developer} << true << true;
    QTest::newRow("developer, other story") << QList<Role>{Role::developer} << false << false;
    QTest::newRow("stakeholder, own story") << QList<Role>{Role::stakeholder} << true << true;
    QTest::newRow("stakeholder, other story") << QList<Role>{Role::stakeholder} << false << false;
    // Owning a story isn't enough without a role.
    QTest::newRow("no role, own story") << QList<Role>{} << true << false;
}

void TestStoryRights::canMoveStatus()
{
    QFETCH(QList<Role>, roles);
    QFETCH(bool, mine);
    QFETCH(bool, allowed);
    QCOMPARE(StoryRights::canMoveStatus(roles, mine), allowed);
    // Exactly the members who move others' stories plan sprints and releases.
    QCOMPARE(StoryRights::canPlan(roles), allowed && !mine);
}

QTEST_GUILESS_MAIN(TestStoryRights)
#include "tst_story_rights.moc"
