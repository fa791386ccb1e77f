/*
 * Pins the names, order and permissions of the roles against tables written out by hand. Most
 * checks come in pairs: a slot ending in _data fills rows, and Qt Test runs its partner once for
 * each row. No state is shared, so the slots don't depend on each other's order. The approval
 * check crosses its rows with allRoles(), so it covers a role only if that list has it.
 */
#include "core/account/roles.h"

#include <QTest>

using Roles = QList<Role>;
using DocRole = std::optional<QString>;

// Three slots share their names with the free functions they test. Inside the class the member
// hides the function, which is why those calls start with "::".
class TestRoles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesOfEveryRole();
    void roleFromWire_data();
    void roleFromWire();
    void sortRoles_data();
    void sortRoles();
    void canEdit_data();
    void canEdit();
    void approval_data();
    void approval();
};

void TestRoles::namesOfEveryRole()
{
    // The three lists run in parallel with allRoles(): one index is one role. A new or moved role
    // needs the same change in each list.
    const QStringList wires{"po", "pm", "ba", "designer", "tech-lead", "developer", "qa", "devops", "stakeholder"};
    const QStringList labels{"Product owner", "Project manager", "Business analyst", "Designer", "Tech lead",
                             "Developer", "QA", "DevOps", "Client stakeholder"};
    const QStringList shortNames{"PO", "PM", "BA", "Design", "TL", "Dev", "QA", "Ops", "Client"};
    // Comes before the loop so that a longer allRoles() stops here instead of reading past the end
    // of the lists.
    QCOMPARE(allRoles().size(), wires.size());
    for (int i = 0; i < allRoles().size(); ++i) {
        const Role role = allRoles().at(i);
        QCOMPARE(wireValue(role), wires.at(i));
        QCOMPARE(label(role), labels.at(i));
        QCOMPARE(shortName(role), shortNames.at(i));
        // The way back: the wire text must lead to the role it came from.
        QCOMPARE(::roleFromWire(wireValue(role)), role);
    }
}

void TestRoles::roleFromWire_data()
{
    // There is no column for the result, as each row must give nullopt. The rows are near misses
    // of "tech-lead", "po" and "qa": matching is exact, with no trimming or case folding.
    QTest::addColumn<QString>("text");

    QTest::newRow("label") << QStringLiteral("Tech lead");
    QTest::newRow("camel case") << QStringLiteral("techLead");
    QTest::newRow("underscore") << QStringLiteral("tech_lead");
    QTest::newRow("upper case") << QStringLiteral("PO");
    QTest::newRow("space after") << QStringLiteral("qa ");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown") << QStringLiteral("owner");
}

void TestRoles::roleFromWire()
{
    QFETCH(QString, text);
    QCOMPARE(::roleFromWire(text), std::nullopt);
}

void TestRoles::sortRoles_data()
{
    QTest::addColumn<Roles>("roles");
    QTest::addColumn<Roles>("sorted");

    // qa, po, qa becomes po, qa: the repeat goes, and the order is that of allRoles(), not of the
    // input.
    QTest::newRow("duplicates dropped, fixed order") << Roles{Role::qa, Role::po, Role::qa} << Roles{Role::po, Role::qa};
    QTest::newRow("empty") << Roles{} << Roles{};
    QTest::newRow("reversed") << Roles{Role::stakeholder, Role::devops, Role::techLead, Role::pm}
                              << Roles{Role::pm, Role::techLead, Role::devops, Role::stakeholder};
}

void TestRoles::sortRoles()
{
    QFETCH(Roles, roles);
    QFETCH(Roles, sorted);
    QCOMPARE(::sortRoles(roles), sorted);
}

void TestRoles::canEdit_data()
{
    QTest::addColumn<Roles>("roles");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("no roles") << Roles{} << false;
    QTest::newRow("stakeholder alone") << Roles{Role::stakeholder} << false;
    // A stakeholder listed twice still can't edit, so the number of entries must not decide. The
    // next row shows that one other role is enough.
    QTest::newRow("stakeholder twice") << Roles{Role::stakeholder, Role::stakeholder} << false;
    QTest::newRow("stakeholder and qa") << Roles{Role::stakeholder, Role::qa} << true;
    QTest::newRow("developer") << Roles{Role::developer} << true;
}

void TestRoles::canEdit()
{
    QFETCH(Roles, roles);
    QFETCH(bool, allowed);
    QCOMPARE(::canEdit(roles), allowed);
}

void TestRoles::approval_data()
{
    QTest::addColumn<DocRole>("docRole");
    // The complete list of approvers. Roles left out of it must be refused, so a row checks both
    // sides.
    QTest::addColumn<Roles>("approvers");

    // Eight of the nine roles, in the order of allRoles(), because the lists are compared in
    // order.
    const Roles allButStakeholder{Role::po,       Role::pm,        Role::ba, Role::designer,
                                  Role::techLead, Role::developer, Role::qa, Role::devops};
    QTest::newRow("no document role") << DocRole() << allButStakeholder;
    QTest::newRow("architecture") << DocRole(u"architecture"_qs) << Roles{Role::techLead};
    QTest::newRow("readiness") << DocRole(u"readiness"_qs) << Roles{Role::techLead};
    QTest::newRow("ux") << DocRole(u"ux"_qs) << Roles{Role::po, Role::designer};
    QTest::newRow("brief") << DocRole(u"brief"_qs) << Roles{Role::po};
    QTest::newRow("prd") << DocRole(u"prd"_qs) << Roles{Role::po};
    QTest::newRow("story") << DocRole(u"story"_qs) << Roles{Role::po};
    QTest::newRow("epics") << DocRole(u"epics"_qs) << Roles{Role::po};
    QTest::newRow("other text") << DocRole(u"change"_qs) << allButStakeholder;
    // This optional does hold a value, an empty text, unlike the first row. Both lead to the same
    // approvers.
    QTest::newRow("empty text") << DocRole(QString()) << allButStakeholder;
    QTest::newRow("letter case differs: any other text") << DocRole(u"UX"_qs) << allButStakeholder;
    QTest::newRow("architecture in capitals") << DocRole(u"Architecture"_qs) << allButStakeholder;
}

void TestRoles::approval()
{
    QFETCH(DocRole, docRole);
    QFETCH(Roles, approvers);

    QCOMPARE(approverRoles(docRole), approvers);
    // Someone without roles can approve nothing, whatever the document. Both ways of asking must
    // agree on that, here and in the loop.
    QVERIFY(!canApprove({}, docRole));
    QVERIFY(!can({}, Action::approve(docRole)));
    for (const Role role : allRoles()) {
        // For "ux" this is true for po and designer and false for the other seven.
        const bool allowed = approvers.contains(role);
        QCOMPARE(canApprove({role}, docRole), allowed);
        QCOMPARE(can({role}, Action::approve(docRole)), allowed);
        // One approving role among others is enough.
        QCOMPARE(canApprove({Role::stakeholder, role, Role::stakeholder}, docRole), allowed);
    }
}

QTEST_GUILESS_MAIN(TestRoles)
#include "tst_roles.moc"
