/*
 * Checks how account rows are decoded from JSON, and two kinds of lookup on the results: names and
 * members, and public image addresses. Each decoding slot only calls checkDecoding, which takes
 * the "json" and "expected" columns of its table, decodes the text and compares. Where a type can
 * also be read from page bytes, the same text goes through that reader and both results must
 * agree. An expected value of std::nullopt means the whole row must be refused. The tables thus
 * fix which keys are required, which may be null, and which faults inside a nested member reject
 * the project around it.
 */
#include "core/rows/account_rows.h"
#include "platform/hosted/storage.h"

#include "row_decoding.h"

namespace {

// The personId set here corresponds to the JSON key "user_id" in the project tables.
Member member(const QString &personId, const QList<Role> &roles, bool admin = false)
{
    Member entry;
    entry.personId = personId;
    entry.roles = roles;
    entry.admin = admin;
    return entry;
}

} // namespace

using OptionalProject = std::optional<Project>;
using OptionalPerson = std::optional<Person>;
using OptionalWorkspace = std::optional<Workspace>;
using OptionalWorkspaceMember = std::optional<WorkspaceMember>;

class TestAccountRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void project_data();
    void project() { checkDecoding<Project>(); }
    void person_data();
    void person() { checkDecoding<Person>(); }
    void workspace_data();
    void workspace() { checkDecoding<Workspace>(); }
    void workspaceMember_data();
    void workspaceMember() { checkDecoding<WorkspaceMember>(); }
    void first_data();
    void first();
    void memberTakesTheFirstExactMatch();
    void publicImageUrl_data();
    void publicImageUrl();
};

void TestAccountRows::project_data()
{
    // The column names and types must be the ones checkDecoding fetches, QByteArray "json" and
    // std::optional<T> "expected". Qt Test finds columns by name at run time, so a mismatch shows
    // only when the test runs.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalProject>("expected");

    Project minimal;
    minimal.id = "p1";
    minimal.slug = "web";
    minimal.name = "Web";
    // Copying the minimal project means that its unset fields keep their defaults, which is what
    // the row with nulls is compared against.
    Project full = minimal;
    full.description = "Shop";
    full.key = "SHOP";
    full.color = "st-blue";
    full.logoPath = "p1/logo.png";
    full.workspaceId = "w1";
    full.createdAt = "2024-03-05T10:11:12.123456+00:00";
    // The JSON for u2 lists qa, po, owner, po. The unknown "owner" is dropped, the second po is
    // merged and the rest is put in fixed order, giving po, qa. For u1 only "owner" is listed, so
    // an empty role list remains, and the null admin flag reads as false.
    full.members = {member("u2", {Role::po, Role::qa}, true), member("u1", {})};

    QTest::newRow("minimal: defaults") << QByteArray(R"({"id":"p1","slug":"web","name":"Web"})") << OptionalProject(minimal);
    // The unknown key "extra" must not make the row fail, so the backend can add columns without
    // breaking the decoding.
    QTest::newRow("nulls read as absent")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","description":null,"key":null,"color":null,
            "logo_path":null,"workspace_id":null,"created_at":null,"project_members":null,"extra":1})")
        << OptionalProject(minimal);
    QTest::newRow("full; unknown role words dropped, roles in fixed order")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","description":"Shop","key":"SHOP","color":"st-blue",
            "logo_path":"p1/logo.png","workspace_id":"w1","created_at":"2024-03-05T10:11:12.123456+00:00",
            "project_members":[{"user_id":"u2","roles":["qa","po","owner","po"],"is_admin":true},
                               {"user_id":"u1","roles":["owner"],"is_admin":null}]})")
        << OptionalProject(full);
    QTest::newRow("no name") << QByteArray(R"({"id":"p1","slug":"web"})") << OptionalProject();
    QTest::newRow("slug null") << QByteArray(R"({"id":"p1","slug":null,"name":"Web"})") << OptionalProject();
    // Null and absent are accepted for an optional field, but a value of another type is not
    // treated as absent: it fails the row.
    QTest::newRow("optional text of wrong type")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","logo_path":5})") << OptionalProject();
    // An empty object is not an empty list. Null for the same key is accepted in the row with
    // nulls above.
    QTest::newRow("members not a list")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","project_members":{}})") << OptionalProject();
    // The roles key is required for a member, unlike is_admin, and one member that can't be
    // decoded takes the whole project with it.
    QTest::newRow("member without roles fails the project")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","project_members":[{"user_id":"u1"}]})")
        << OptionalProject();
    QTest::newRow("member with roles null fails the project")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","project_members":[{"user_id":"u1","roles":null}]})")
        << OptionalProject();
    // An unknown word in the roles is skipped, but an element that isn't text is an error, even
    // beside a valid "po".
    QTest::newRow("role that is a number fails the project")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web","project_members":[{"user_id":"u1","roles":["po",3]}]})")
        << OptionalProject();
    QTest::newRow("admin flag of wrong type fails the project")
        << QByteArray(R"({"id":"p1","slug":"web","name":"Web",
            "project_members":[{"user_id":"u1","roles":[],"is_admin":"yes"}]})")
        << OptionalProject();
    // The helper wraps the text in an array before parsing, so a bare string is valid JSON here
    // and reaches the decoder as a value that is not an object.
    QTest::newRow("not an object") << QByteArray(R"("p1")") << OptionalProject();
}

void TestAccountRows::person_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalPerson>("expected");

    // The shortName is left unset and must equal the empty "short" of the JSON. QString treats
    // null and empty strings as equal.
    Person ana;
    ana.id = "u1";
    ana.name = "Ana Lima";
    ana.initials = "AL";
    ana.tint = "st-blue";
    ana.title = "CTO";
    Person withAvatar = ana;
    withAvatar.avatar_path = "u1/a.png";

    QTest::newRow("no avatar")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","short":"","initials":"AL","tint":"st-blue","title":"CTO"})")
        << OptionalPerson(ana);
    QTest::newRow("avatar null")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","short":"","initials":"AL","tint":"st-blue","title":"CTO",
            "avatar_path":null})")
        << OptionalPerson(ana);
    QTest::newRow("avatar")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","short":"","initials":"AL","tint":"st-blue","title":"CTO",
            "avatar_path":"u1/a.png"})")
        << OptionalPerson(withAvatar);
    // The title is required text, so null fails the person, whereas a null avatar_path reads as no
    // avatar.
    QTest::newRow("title null")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","short":"","initials":"AL","tint":"st-blue","title":null})")
        << OptionalPerson();
    // The "short" key may hold an empty string but must be present. Leaving it out is not the same
    // as having no short name.
    QTest::newRow("no short name")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","initials":"AL","tint":"st-blue","title":"CTO"})")
        << OptionalPerson();
    QTest::newRow("avatar of wrong type")
        << QByteArray(R"({"id":"u1","name":"Ana Lima","short":"","initials":"AL","tint":"st-blue","title":"CTO",
            "avatar_path":true})")
        << OptionalPerson();
}

void TestAccountRows::workspace_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalWorkspace>("expected");

    Workspace acme;
    acme.id = "w1";
    acme.name = "Acme";
    acme.slug = "acme";
    acme.color = "bg-brand";
    Workspace full = acme;
    full.logo_path = "w1/logo.png";
    full.allowed_domain = "acme.test";

    // The logo is null and the domain is absent in this row. Both must leave their fields without
    // a value.
    QTest::newRow("no logo, no domain") << QByteArray(R"({"id":"w1","name":"Acme","slug":"acme","color":"bg-brand",
        "logo_path":null})") << OptionalWorkspace(acme);
    QTest::newRow("full") << QByteArray(R"({"id":"w1","name":"Acme","slug":"acme","color":"bg-brand",
        "logo_path":"w1/logo.png","allowed_domain":"acme.test"})") << OptionalWorkspace(full);
    // The colour is required for a workspace, while a project without one still decodes.
    QTest::newRow("no colour") << QByteArray(R"({"id":"w1","name":"Acme","slug":"acme"})") << OptionalWorkspace();
    QTest::newRow("domain of wrong type") << QByteArray(R"({"id":"w1","name":"Acme","slug":"acme","color":"bg-brand",
        "allowed_domain":["acme.test"]})") << OptionalWorkspace();
}

void TestAccountRows::workspaceMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalWorkspaceMember>("expected");

    // The role of a workspace member is kept as raw text, so an unknown word survives. In a
    // project's member list such a word would be dropped.
    QTest::newRow("unknown role text kept")
        << QByteArray(R"({"workspace_id":"w1","user_id":"u1","role":"Owner!"})")
        << OptionalWorkspaceMember(WorkspaceMember{"w1", "u1", "Owner!"});
    QTest::newRow("no role") << QByteArray(R"({"workspace_id":"w1","user_id":"u1"})") << OptionalWorkspaceMember();
    QTest::newRow("user id of wrong type")
        << QByteArray(R"({"workspace_id":"w1","user_id":1,"role":"admin"})") << OptionalWorkspaceMember();
}

void TestAccountRows::first_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");

    QTest::newRow("short name wins") << "Annie" << "Ana Lima" << "Annie";
    // The short name wins as soon as it is not empty. It is not trimmed, so a single space is
    // returned unchanged.
    QTest::newRow("short name of one space") << " " << "Ana Lima" << " ";
    // The name is split at spaces and empty pieces are skipped: "  Ana   Lima " gives "Ana" and
    // not the empty text before the first space.
    QTest::newRow("first word, spaces around") << "" << "  Ana   Lima " << "Ana";
    QTest::newRow("tab is no separator") << "" << "Ana\tLima" << "Ana\tLima";
    // Without any word in it the name comes back whole, so the result is the three spaces and not
    // an empty string.
    QTest::newRow("only spaces") << "" << "   " << "   ";
    QTest::newRow("both empty") << "" << "" << "";
}

void TestAccountRows::first()
{
    QFETCH(QString, shortName);
    QFETCH(QString, name);
    QFETCH(QString, first);
    Person person;
    person.name = name;
    person.shortName = shortName;
    QCOMPARE(person.first(), first);
}

void TestAccountRows::memberTakesTheFirstExactMatch()
{
    Project project;
    // Both entries have the same id but different roles, so the roles of the result show which one
    // was taken: qa belongs to the first.
    project.members = {member("u1", {Role::qa}), member("u1", {Role::po})};
    QCOMPARE(project.member("u1")->roles, QList<Role>{Role::qa});
    // Ids are compared with letter case. An id that isn't found, the empty one included, gives no
    // value.
    QCOMPARE(project.member("U1"), std::nullopt);
    QCOMPARE(project.member(""), std::nullopt);
}

void TestAccountRows::publicImageUrl_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<std::optional<QString>>("path");
    QTest::addColumn<QString>("address");

    const QString local = QStringLiteral("http://127.0.0.1:54321");
    QTest::newRow("joined as written") << local << std::optional<QString>("u1/a.png")
                                       << "http://127.0.0.1:54321/storage/v1/object/public/avatars/u1/a.png";
    // The backend address is joined as plain text. With its own trailing slash the result has "//"
    // after the port, and this row pins that down.
    QTest::newRow("trailing slash stays") << local + "/" << std::optional<QString>("u1/a.png")
                                          << "http://127.0.0.1:54321//storage/v1/object/public/avatars/u1/a.png";
    // Without an image path, or without a backend, there must be no URL at all. A URL built from
    // the remaining parts would point to nothing useful.
    QTest::newRow("no path") << local << std::optional<QString>() << QString();
    QTest::newRow("empty path") << local << std::optional<QString>("") << QString();
    QTest::newRow("backend not configured") << QString() << std::optional<QString>("u1/a.png") << QString();
}

void TestAccountRows::publicImageUrl()
{
    QFETCH(QString, backend);
    QFETCH(std::optional<QString>, path);
    QFETCH(QString, address);

    const std::optional<QUrl> url = Hosted::Storage::publicUrl(backend, QStringLiteral("avatars"), path);
    // An empty "address" column stands for no URL. Presence is checked first, so the text is
    // compared only when there is a URL to read.
    QCOMPARE(url.has_value(), !address.isEmpty());
    if (url)
        QCOMPARE(url->toString(), address);
}

QTEST_GUILESS_MAIN(TestAccountRows)
#include "tst_account_rows.moc"
