/*
 * Checks the connector catalogue and the pure logic of Connector without a server or an event
 * loop: which brand a connection shows, which of its tools write, and which JSON rows decode. Most
 * cases are tables whose rows pair an input with the expected answer, so a new rule usually needs
 * just another row. The helpers build one complete connector row and tools with or without a
 * read-only hint, and the decoding cases each change a single key of that row.
 */
#include "core/connectors/connectors.h"
#include "core/rows/json_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// Complete enough to decode as it stands. It leaves out `owner_id` and `error` and has a null
// `synced_at`, so it also shows that these are optional.
QJsonObject row()
{
    return {{"id", "c1"},          {"project_id", "p1"},   {"provider", "custom"},    {"name", "Tool"},
            {"server_url", ""},    {"auth", "oauth"},      {"status", "connected"},   {"tools", QJsonArray()},
            {"settings", QJsonObject{{"account", "acme"}}}, {"sync_enabled", true}, {"sync_status", "idle"},
            {"synced_at", QJsonValue::Null}};
}

// The two optionals tell three states apart. Without the argument the tool has no annotations at
// all; an empty std::optional<bool>() gives it annotations that lack the hint; a true or false
// inside sets the hint. Passing std::nullopt means the first state, not the second.
Connector::Tool tool(const QString &name, std::optional<std::optional<bool>> annotations = std::nullopt)
{
    Connector::Tool result{name, std::nullopt};
    if (annotations)
        result.annotations = Connector::Tool::Annotations{*annotations};
    return result;
}

} // namespace

class TestConnectors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogue();
    void lookup_data();
    void lookup();
    void brand_data();
    void brand();
    void isReadOnly_data();
    void isReadOnly();
    void writeTools();
    void decoding_data();
    void decoding();
};

void TestConnectors::catalogue()
{
    QStringList ids;
    for (const ConnectorProvider &provider : ConnectorProvider::all())
        ids.append(provider.id);
    // The order is compared too, not just the content. "custom" isn't listed, as it is no
    // catalogue entry.
    QCOMPARE(ids, (QStringList{"atlassian", "figma", "figma-edit", "linear", "notion", "sentry", "github", "azdo", "gitlab"}));
    // of() returns null for an unknown id. The pointers are used unchecked here because the
    // comparison above has already ended the test if an id is missing.
    const ConnectorProvider *figma = ConnectorProvider::of("figma");
    QVERIFY(figma->tokenHint->startsWith("A Figma personal access token (starts with figd_): Figma \u2192 Settings"));
    QCOMPARE(*figma->tokenLink, "https://help.figma.com/hc/en-us/articles/8085703771159-Manage-personal-access-tokens");
    QCOMPARE(*ConnectorProvider::of("atlassian")->tokenLink, "https://id.atlassian.com/manage-profile/security/api-tokens");
    QVERIFY(ConnectorProvider::of("gitlab")->blurb.startsWith("Follows pushes and merge requests on gitlab.com or your own GitLab"));
    // A guide is optional: this entry has none, while the next one names its guide by a text id.
    QCOMPARE(ConnectorProvider::of("figma-edit")->guide, std::nullopt);
    QCOMPARE(ConnectorProvider::of("sentry")->guide, "linear-notion-sentry");
    QCOMPARE(ConnectorProvider::of("linear")->settings.size(), 1);
}

void TestConnectors::lookup_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addRow("exact") << "figma" << "Figma";
    // Ids match exactly, so an id in the wrong case finds nothing; the empty name stands for that.
    QTest::addRow("letter case counts") << "Figma" << "";
    QTest::addRow("personal") << "figma-edit" << "Figma editing";
    QTest::addRow("custom is no entry") << "custom" << "";
    QTest::addRow("empty") << "" << "";
}

void TestConnectors::lookup()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    const ConnectorProvider *found = ConnectorProvider::of(id);
    // An unknown id yields a null QString, which compares equal to the empty text in the table.
    QCOMPARE(found ? found->name : QString(), name);
}

void TestConnectors::brand_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("brand");
    // A provider from the catalogue decides alone, whatever the address says. For "custom", the
    // address and the name are searched instead, without regard to case.
    QTest::addRow("catalogue wins over the address") << "linear" << "https://github.com/mcp" << "x" << "linear";
    QTest::addRow("azdo's own mark") << "azdo" << "" << "" << "azuredevops";
    // Both words together mean the common brand "atlassian"; either alone keeps its own, as the
    // next two rows show.
    QTest::addRow("jira and confluence") << "custom" << "https://x.test/jira/confluence" << "x" << "atlassian";
    QTest::addRow("confluence only") << "custom" << "https://x.test/confluence" << "x" << "confluence";
    QTest::addRow("jira only") << "custom" << "https://x.test" << "JIRA board" << "jira";
    QTest::addRow("atlassian only") << "custom" << "https://mcp.atlassian.test" << "x" << "atlassian";
    QTest::addRow("azure devops by name") << "custom" << "https://x.test" << "My Azure DevOps board" << "azuredevops";
    QTest::addRow("azure devops host") << "custom" << "https://dev.azure.com/acme" << "x" << "azuredevops";
    QTest::addRow("older azure host") << "custom" << "https://acme.visualstudio.com" << "x" << "azuredevops";
    // Several brands can match, and then a fixed order decides, not the place of the match:
    // "notion" in the name beats "github" in the address, and "gitlab" beats "figma".
    QTest::addRow("notion before github") << "custom" << "https://github.test" << "notion" << "notion";
    QTest::addRow("figma last") << "custom" << "https://figma.test" << "gitlab" << "gitlab";
    QTest::addRow("nothing known") << "custom" << "https://mcp.acme.test" << "Billing API" << "mcp";
    // The wrong case makes this neither a catalogue id nor "custom". With no address or name to go
    // by, the general mark "mcp" remains.
    QTest::addRow("unknown provider id") << "Figma" << "" << "" << "mcp";
}

void TestConnectors::brand()
{
    QFETCH(QString, provider);
    QFETCH(QString, serverUrl);
    QFETCH(QString, name);
    QFETCH(QString, brand);
    // Just the three fields that decide the brand are set; the rest keep their defaults.
    Connector c;
    c.provider = provider;
    c.serverUrl = serverUrl;
    c.name = name;
    QCOMPARE(c.brand(), brand);
}

void TestConnectors::isReadOnly_data()
{
    QTest::addColumn<Connector::Tool>("tool");
    QTest::addColumn<bool>("readOnly");
    // A hint overrules the name in both directions. Without one, whether annotations are present
    // or not, the name decides.
    QTest::addRow("hint true beats a writing name") << tool("deleteIssue", std::optional<bool>(true)) << true;
    QTest::addRow("hint false beats a reading name") << tool("search", std::optional<bool>(false)) << false;
    QTest::addRow("annotations without hint: by name") << tool("createIssue", std::optional<bool>()) << false;
    // The writing word may stand anywhere in the name. Words are parted by a capital letter, an
    // underscore, a hyphen or a dot, as in "jira_add-comment.beta".
    for (const char *name : {"createIssue", "add_comment", "jira-transition", "setupWebhook", "addPR", "jira_add-comment.beta"})
        QTest::addRow("write: %s", name) << tool(name) << false;
    // "preset" and "address" contain "set" and "add" inside a longer word, which must not count.
    // "PRList" and "getJSONBody" cover runs of capitals.
    for (const char *name : {"getIssue", "searchPages", "list_settings", "PRList", "getJSONBody", "preset", "address"})
        QTest::addRow("read: %s", name) << tool(name) << true;
}

void TestConnectors::isReadOnly()
{
    // The fetched value hides the helper tool() for the rest of this function.
    QFETCH(Connector::Tool, tool);
    QFETCH(bool, readOnly);
    QCOMPARE(Connector::isReadOnly(tool), readOnly);
}

void TestConnectors::writeTools()
{
    Connector c;
    QCOMPARE(c.writeTools(), 0);
    c.tools = {tool("getIssue"), tool("createIssue"), tool("merge", std::optional<bool>(true)), tool("list", std::optional<bool>(false))};
    // createIssue writes by its name and list by its false hint. getIssue reads by its name, and
    // merge is taken out by its true hint, which leaves two.
    QCOMPARE(c.writeTools(), 2);
}

void TestConnectors::decoding_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("decodes");
    // insert() replaces the value of a key that exists, so the result differs from a good row in
    // this key alone and a failure can be put down to it.
    const auto with = [](const char *key, const QJsonValue &value) {
        QJsonObject object = row();
        object.insert(QLatin1String(key), value);
        return object;
    };
    // A missing key and a null value are separate cases, since a field may accept one and not the
    // other.
    const auto without = [](const char *key) {
        QJsonObject object = row();
        object.remove(QLatin1String(key));
        return object;
    };
    QTest::addRow("null synced_at, no owner") << row() << true;
    QTest::addRow("optional texts null") << with("error", QJsonValue::Null) << true;
    QTest::addRow("tool with null annotations")
        << with("tools", QJsonArray{QJsonObject{{"name", "a"}, {"annotations", QJsonValue::Null}}}) << true;
    // Required fields are strict: neither null nor the text "true" passes for a bool.
    QTest::addRow("sync_enabled null") << with("sync_enabled", QJsonValue::Null) << false;
    QTest::addRow("sync_enabled as text") << with("sync_enabled", "true") << false;
    QTest::addRow("tools missing") << without("tools") << false;
    // Each value in the settings must be text; a single number makes the whole row fail.
    QTest::addRow("settings value a number") << with("settings", QJsonObject{{"account", 3}}) << false;
    QTest::addRow("settings missing") << without("settings") << false;
    QTest::addRow("status null") << with("status", QJsonValue::Null) << false;
    QTest::addRow("sync_status missing") << without("sync_status") << false;
    QTest::addRow("tool without name") << with("tools", QJsonArray{QJsonObject{{"annotations", QJsonObject()}}}) << false;
    QTest::addRow("readOnlyHint as text")
        << with("tools", QJsonArray{QJsonObject{{"name", "a"}, {"annotations", QJsonObject{{"readOnlyHint", "yes"}}}}})
        << false;
}

void TestConnectors::decoding()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, decodes);
    // A row that decodes although it shouldn't is caught by the first QVERIFY, one that throws
    // although it shouldn't by the QVERIFY in the handler. Other exception types aren't handled,
    // so they still show up as errors.
    try {
        const Connector c = Connector::fromJson(json);
        QVERIFY(decodes);
        QCOMPARE(c.settings.value("account"), "acme");
        QCOMPARE(c.syncedAt, std::nullopt);
        QCOMPARE(c.ownerId, std::nullopt);
    } catch (const Json::DecodeError &) {
        QVERIFY(!decodes);
    }
}

// These tests need no window, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestConnectors)
#include "tst_connectors.moc"
