/*
 * Checks the text, layout and permission rules behind the connector views by calling their static
 * functions directly, without building a view. Nearly every check is a pair: a _data slot fills a
 * table of inputs and expected results, and the slot of the same name runs once per row, fetches
 * the columns by name and compares. Several tables reuse one local object and change it between
 * rows; each row stores a copy, so a row depends on the assignments made above it, and moving rows
 * changes what they test. Times are measured from one fixed moment, so results don't depend on the
 * clock.
 */
#include "core/connectors/connectors.h"
#include "core/rows/account_rows.h"
#include "views/connectors/add_connector.h"
#include "views/connectors/connector_forms.h"
#include "views/connectors/connector_state.h"
#include "views/connectors/connectors_sheet.h"

#include <QTest>

using Color::Token;

namespace {

// Relative times and dates in the expected texts are worked out from this moment, so changing it
// breaks rows such as "Mar 5", which is 15 days before March 20.
const QDateTime now = QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC);

// Gives a time as ISO text, the form syncedAt takes. at(300) is 2026-03-20T11:55:00Z, and a
// negative argument gives a time in the future.
QString at(qint64 secondsAgo)
{
    return now.addSecs(-secondsAgo).toString(Qt::ISODate);
}

// Builds a connector with only the basics filled in. Error, settings, sync time and creator keep
// their defaults, and rows for cases such as "never synced" rely on that. The id comes from the
// provider alone, so two connections to one provider share an id.
Connector connection(const QString &provider, const QString &auth, const QString &status)
{
    Connector c;
    c.id = QStringLiteral("c-") + provider;
    c.provider = provider;
    c.name = QStringLiteral("Tool");
    c.auth = auth;
    c.status = status;
    c.syncStatus = QStringLiteral("idle");
    return c;
}

} // namespace

// Qt Test finds the tests through the private slots and matches each table to its test by the
// _data suffix, so a renamed test needs its table renamed too.
class TestConnectorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateLine_data();
    void stateLine();
    void syncToolTip_data();
    void syncToolTip();
    void subtitle_data();
    void subtitle();
    void rows_data();
    void rows();
    void mainButtons_data();
    void mainButtons();
    void gitlabPlace_data();
    void gitlabPlace();
    void formExtras_data();
    void formExtras();
    void submitDisabled_data();
    void submitDisabled();
    void sheetRights_data();
    void sheetRights();
    void addedKeepsTheOldest();
};

void TestConnectorRules::stateLine_data()
{
    QTest::addColumn<Connector>("c");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("icon"); // -1: the primary text colour
    QTest::addColumn<bool>("spinner");

    // Colours go through the table as plain ints, which leaves -1 free to mean that iconColor is
    // unset.
    const int ink = int(Token::ink), green = int(Token::stGreen), red = int(Token::stRed);
    Connector app = connection("gitlab", "app", "connected");
    app.settings = {{"project", "acme/web"}};
    QTest::addRow("gitlab app, place") << app << "Following pushes and merge requests in acme/web" << "checkmark" << ink << green << false;
    // With both settings present the account wins, so the text names acme rather than acme/web.
    app.settings = {{"project", "acme/web"}, {"account", "acme"}};
    QTest::addRow("account before project") << app << "Following pushes and merge requests in acme" << "checkmark" << ink << green << false;
    QTest::addRow("github app, no place") << connection("github", "app", "connected") << "Following pushes and pull requests"
                                          << "checkmark" << ink << green << false;
    Connector readOnly = connection("github", "app", "connected");
    // A connected app with an error gets a fixed read-only text in amber. The error's own wording
    // is not shown, unlike a failed sync, which shows its reason.
    readOnly.error = "No webhook";
    QTest::addRow("app with error") << readOnly << "Read-only, not following changes yet" << "exclamationmark.triangle"
                                    << int(Token::stAmber) << -1 << false;
    // Both pending rows are muted and have no symbol; the awaiting setting is what selects the
    // text about the organisation owner.
    Connector approval = connection("github", "app", "pending");
    approval.settings = {{"awaiting", "approval"}};
    QTest::addRow("awaiting approval") << approval << "Waiting for a GitHub org owner to approve" << "" << int(Token::muted) << -1 << false;
    QTest::addRow("pending") << connection("linear", "oauth", "pending") << "Waiting for sign-in" << "" << int(Token::muted) << -1 << false;
    QTest::addRow("failed, no error") << connection("figma", "token", "unreachable") << "Not working"
                                      << "exclamationmark.triangle" << red << -1 << false;
    Connector failed = connection("figma", "token", "unreachable");
    // An unset error falls back to "Not working", but one that is set and empty is shown as it is,
    // so the two must stay distinct.
    failed.error = "";
    QTest::addRow("failed, empty error") << failed << "" << "exclamationmark.triangle" << red << -1 << false;

    Connector sync = connection("linear", "oauth", "connected");
    // The status says syncing but there is no sync time yet, and the missing time wins: the line
    // stays at plain "Connected" with no spinner.
    sync.syncStatus = "syncing";
    QTest::addRow("never synced, even while syncing") << sync << "Connected" << "checkmark" << ink << green << false;
    sync.syncedAt = at(300);
    // The status is still "syncing" from above, so this row also shows that switched-off syncing
    // takes precedence over a running one.
    sync.syncEnabled = false;
    QTest::addRow("not syncing") << sync << "Connected, not syncing" << "checkmark" << ink << green << false;
    sync.syncEnabled = true;
    QTest::addRow("syncing") << sync << "Syncing\u2026" << "" << ink << -1 << true;
    // Queued and syncing look the same to the user: same text, same spinner, no symbol.
    sync.syncStatus = "queued";
    QTest::addRow("queued") << sync << "Syncing\u2026" << "" << ink << -1 << true;
    sync.syncStatus = "error";
    QTest::addRow("sync error, no reason") << sync << "The last sync didn't finish" << "exclamationmark.triangle" << red << -1 << false;
    sync.syncError = "Token expired";
    QTest::addRow("sync error") << sync << "Token expired" << "exclamationmark.triangle" << red << -1 << false;
    // syncError still holds "Token expired" here. The row expects a normal line, so the reason
    // counts only while the status is "error".
    sync.syncStatus = "idle";
    QTest::addRow("five minutes") << sync << "In sync · 5m ago" << "checkmark" << ink << green << false;
    sync.syncedAt = at(20);
    QTest::addRow("under a minute") << sync << "In sync · just now" << "checkmark" << ink << green << false;
    // One hour ahead of the fixed moment, as with a clock that runs behind. A negative age reads
    // "just now" instead of a negative number.
    sync.syncedAt = at(-3600);
    QTest::addRow("in the future") << sync << "In sync · just now" << "checkmark" << ink << green << false;
    // 15 days back is past the week in which ages are relative, so a date is shown.
    sync.syncedAt = now.addDays(-15).toString(Qt::ISODate);
    QTest::addRow("past a week") << sync << "In sync · Mar 5" << "checkmark" << ink << green << false;
    // A sync time that can't be parsed still counts as synced; only the age is left out.
    sync.syncedAt = "yesterday";
    QTest::addRow("unreadable time") << sync << "In sync" << "checkmark" << ink << green << false;
}

void TestConnectorRules::stateLine()
{
    QFETCH(Connector, c);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(int, title);
    QFETCH(int, icon);
    QFETCH(bool, spinner);
    // Must come before the call to state(), because the expected texts have English month names
    // and the machine's own locale could give others.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const StateLine line = ConnectorTexts::state(c, now);
    QCOMPARE(line.text, text);
    QCOMPARE(line.symbol, symbol);
    QCOMPARE(int(line.titleColor), title);
    // An unset colour becomes -1 to match the table.
    QCOMPARE(line.iconColor ? int(*line.iconColor) : -1, icon);
    QCOMPARE(line.spinner, spinner);
}

void TestConnectorRules::syncToolTip_data()
{
    QTest::addColumn<QList<Connector::Tool>>("tools");
    QTest::addColumn<QString>("toolTip");
    QTest::addRow("none") << QList<Connector::Tool>() << "0 tools";
    QTest::addRow("read only") << QList<Connector::Tool>{{"getIssue", std::nullopt}} << "1 tools";
    // Both tools carry no value in their second field, so the names alone make createIssue count
    // as a change and getIssue not.
    QTest::addRow("with writes") << QList<Connector::Tool>{{"getIssue", std::nullopt}, {"createIssue", std::nullopt}}
                                 << "2 tools, 1 can change things";
}

// The connector has no sync time or error, so the tool list is the only thing that varies between
// rows.
void TestConnectorRules::syncToolTip()
{
    QFETCH(QList<Connector::Tool>, tools);
    QFETCH(QString, toolTip);
    Connector c = connection("linear", "oauth", "connected");
    c.tools = tools;
    QCOMPARE(ConnectorTexts::syncState(c, now).toolTip, toolTip);
}

void TestConnectorRules::subtitle_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("createdBy");
    QTest::addColumn<QString>("subtitle");
    // The creator appears by first name, "Ann" from "Ann Smith", and the verb follows the status:
    // "connected by" once connected, "added by" while pending, as in the next row.
    QTest::addRow("catalogue maker, connected") << "atlassian" << "" << "connected" << "u1" << " · Atlassian · connected by Ann";
    QTest::addRow("added") << "linear" << "" << "pending" << "u1" << " · Linear · added by Ann";
    // u9 is not among the people passed in, so the creator part is dropped, just as when no
    // creator is set.
    QTest::addRow("unknown creator") << "linear" << "" << "connected" << "u9" << " · Linear";
    QTest::addRow("no creator") << "linear" << "" << "connected" << "" << " · Linear";
    // For a custom connector the host stands in for the maker, without port or path. If no host
    // can be read, the address is shown as typed.
    QTest::addRow("custom host") << "custom" << "https://mcp.acme.test:8443/mcp" << "connected" << "" << " · mcp.acme.test";
    QTest::addRow("custom, no host") << "custom" << "not an address" << "connected" << "" << " · not an address";
}

void TestConnectorRules::subtitle()
{
    QFETCH(QString, provider);
    QFETCH(QString, serverUrl);
    QFETCH(QString, status);
    QFETCH(QString, createdBy);
    QFETCH(QString, subtitle);
    Connector c = connection(provider, "oauth", status);
    c.serverUrl = serverUrl;
    // An empty column means the field stays unset, which is not the same as setting an empty id.
    if (!createdBy.isEmpty())
        c.createdBy = createdBy;
    Person ann;
    ann.id = "u1";
    ann.name = "Ann Smith";
    QCOMPARE(ConnectorTexts::subtitle(c, {{"u1", ann}}), subtitle);
}

// Covers how provider cards are grouped. Normally they go in pairs, in order, with a leftover card
// alone; a card whose form is open takes a full row, and pairing starts again after it.
void TestConnectorRules::rows_data()
{
    using Rows = QList<QStringList>;
    QTest::addColumn<bool>("personal");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("single");
    QTest::addColumn<Rows>("rows");
    QTest::addRow("team, pairs") << false << "" << false
                                 << Rows{{"atlassian", "figma"}, {"linear", "notion"}, {"sentry", "github"}, {"azdo", "gitlab"}, {"custom"}};
    QTest::addRow("team, azdo open") << false << "azdo" << false
                                     << Rows{{"atlassian", "figma"}, {"linear", "notion"}, {"sentry", "github"}, {"azdo"}, {"gitlab", "custom"}};
    // Figma is second in its pair, so opening it leaves atlassian alone in the row before, and the
    // pairs after it stay as they were. Opening azdo above instead moves gitlab next to custom.
    QTest::addRow("team, figma open")
        << false << "figma" << false
        << Rows{{"atlassian"}, {"figma"}, {"linear", "notion"}, {"sentry", "github"}, {"azdo", "gitlab"}, {"custom"}};
    QTest::addRow("team, custom open")
        << false << "custom" << false
        << Rows{{"atlassian", "figma"}, {"linear", "notion"}, {"sentry", "github"}, {"azdo", "gitlab"}, {"custom"}};
    // One card per row in the offered order. The same list is expected with a form open, since
    // single rows leave nothing to regroup.
    Rows nine;
    for (const QString &id : AddConnector::offered(false))
        nine.append({id});
    QTest::addRow("team, single") << false << "" << true << nine;
    QTest::addRow("team, single with a form") << false << "gitlab" << true << nine;
    QTest::addRow("personal") << true << "" << false << Rows{{"figma-edit"}};
}

void TestConnectorRules::rows()
{
    QFETCH(bool, personal);
    QFETCH(QString, form);
    QFETCH(bool, single);
    QFETCH(QList<QStringList>, rows);
    // An empty form column stands for no open form and is passed as nullopt.
    QCOMPARE(AddConnector::rows(AddConnector::offered(personal), form.isEmpty() ? std::nullopt : std::optional(form), single),
             rows);
}

void TestConnectorRules::mainButtons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("atOnce");
    // Atlassian is added at once through sign-in, although formExtras also covers a token form for
    // it.
    QTest::addRow("atlassian") << "atlassian" << "Sign in with Atlassian" << true;
    QTest::addRow("figma") << "figma" << "Add token" << false;
    QTest::addRow("figma-edit") << "figma-edit" << "Add for me" << true;
    QTest::addRow("linear") << "linear" << "Sign in with Linear" << true;
    QTest::addRow("sentry") << "sentry" << "Sign in with Sentry" << true;
    QTest::addRow("github") << "github" << "Install on GitHub" << true;
    QTest::addRow("azdo") << "azdo" << "Connect" << false;
    QTest::addRow("gitlab") << "gitlab" << "Connect" << false;
}

void TestConnectorRules::mainButtons()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(bool, atOnce);
    // The pointer is dereferenced straight away, so each id in the table has to be one the
    // catalogue knows.
    const ConnectorProvider *provider = ConnectorProvider::of(id);
    QCOMPARE(AddConnector::mainTitle(*provider), title);
    QCOMPARE(AddConnector::addsAtOnce(*provider), atOnce);
}

void TestConnectorRules::gitlabPlace_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("selfHosted");
    QTest::addColumn<QString>("tokenPage");
    const QString publicPage = "https://gitlab.com/-/user_settings/personal_access_tokens?name=Vantoly&scopes=api";
    QTest::addRow("group") << "acme" << false << false << publicPage;
    QTest::addRow("namespace path") << "acme/web" << false << false << publicPage;
    QTest::addRow("public site") << "https://gitlab.com/acme" << false << false << "";
    // Spaces and tabs around the address are ignored, and http counts as the public site just like
    // https.
    QTest::addRow("public site, no path, spaces") << " \thttp://gitlab.com\t " << false << false << "";
    // The public site is recognised by its exact spelling. With a port or a capital letter in the
    // host the place counts as self-hosted, yet the token page is still the public one.
    QTest::addRow("public site with a port") << "https://gitlab.com:443/acme" << false << true
                                             << publicPage;
    QTest::addRow("public site, capital host") << "https://GitLab.com/acme" << false << true << publicPage;
    QTest::addRow("capital scheme") << "HTTPS://git.acme.test" << false << false << "";
    QTest::addRow("self-hosted") << "https://git.acme.test:8443/acme/web" << false << true
                                 << "https://git.acme.test/-/user_settings/personal_access_tokens?name=Vantoly&scopes=api";
    QTest::addRow("self-hosted, http") << "http://git.acme.test/x" << false << true
                                       << "http://git.acme.test/-/user_settings/personal_access_tokens?name=Vantoly&scopes=api";
    // The token flag alone turns a plain group into the self-hosted case; with no host to use, the
    // page is the public one.
    QTest::addRow("group with a token") << "acme" << true << true << publicPage;
}

void TestConnectorRules::gitlabPlace()
{
    QFETCH(QString, place);
    QFETCH(bool, withToken);
    QFETCH(bool, selfHosted);
    QFETCH(QString, tokenPage);
    QCOMPARE(ConnectorForms::gitlabSelfHosted(place, withToken), selfHosted);
    // The token page matters only for self-hosted places, so the tokenPage column is not compared
    // in the other rows.
    if (selfHosted)
        QCOMPARE(ConnectorForms::gitlabTokenPage(place).value_or(QUrl()).toString(), tokenPage);
}

void TestConnectorRules::formExtras_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<ConnectorFormValues>("values");
    QTest::addColumn<QJsonObject>("extras");
    ConnectorFormValues v;
    // The spaces are deliberate: values are sent exactly as typed, so " tok " must come out
    // untrimmed.
    v.token = " tok ";
    v.email = "";
    QTest::addRow("token, no e-mail") << "figma" << v << QJsonObject{{"token", " tok "}};
    // Only an empty e-mail is left out. Two spaces are not empty, so they are sent.
    v.email = "  ";
    QTest::addRow("token, blank e-mail sent as is") << "atlassian" << v << QJsonObject{{"token", " tok "}, {"email", "  "}};
    v.customName = " Billing ";
    v.customUrl = "https://x.test/mcp";
    // The token and e-mail from the rows above are still set, so this also shows that the form and
    // its sign-in kind decide which fields are sent.
    v.customAuth = "oauth";
    QTest::addRow("custom, oauth: no token") << "custom" << v
                                             << QJsonObject{{"name", " Billing "}, {"serverUrl", "https://x.test/mcp"}, {"auth", "oauth"}};
    v.customAuth = "token";
    QTest::addRow("custom, token") << "custom" << v
                                   << QJsonObject{{"name", " Billing "}, {"serverUrl", "https://x.test/mcp"}, {"auth", "token"}, {"token", " tok "}};
    // A group on the public site sends no token even though one is filled in; the self-hosted
    // address in the next row does.
    v.gitlabPlace = "acme";
    QTest::addRow("gitlab group") << "gitlab" << v << QJsonObject{{"gitlabPlace", "acme"}};
    v.gitlabPlace = "https://git.acme.test";
    QTest::addRow("gitlab self-hosted") << "gitlab" << v << QJsonObject{{"gitlabPlace", "https://git.acme.test"}, {"token", " tok "}};
    v.azdoProject = "https://dev.azure.com/acme/Shop";
    QTest::addRow("azdo") << "azdo" << v << QJsonObject{{"azdoProject", "https://dev.azure.com/acme/Shop"}};
}

void TestConnectorRules::formExtras()
{
    QFETCH(QString, form);
    QFETCH(ConnectorFormValues, values);
    QFETCH(QJsonObject, extras);
    QCOMPARE(ConnectorForms::extras(form, values), extras);
}

void TestConnectorRules::submitDisabled_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<ConnectorFormValues>("values");
    QTest::addColumn<bool>("disabled");
    ConnectorFormValues v;
    QTest::addRow("token empty") << "figma" << v << true;
    // Spaces and tabs count as blank, but a line break does not, as the next row shows.
    v.token = " \t ";
    QTest::addRow("token blank") << "figma" << v << true;
    v.token = "\n";
    QTest::addRow("a line break counts") << "figma" << v << false;
    v.token = "t";
    QTest::addRow("token, e-mail optional") << "atlassian" << v << false;
    v.customName = "\t";
    v.customUrl = "https://x.test";
    QTest::addRow("custom, blank name") << "custom" << v << true;
    v.customName = "API";
    QTest::addRow("custom, oauth") << "custom" << v << false;
    v.customAuth = "token";
    // Blank again for this row and for the gitlab rows below, where a group can be submitted
    // without a token and a self-hosted address can't.
    v.token = " ";
    QTest::addRow("custom, token blank") << "custom" << v << true;
    v.gitlabPlace = "acme";
    QTest::addRow("gitlab group needs no token") << "gitlab" << v << false;
    v.gitlabPlace = "https://git.acme.test";
    QTest::addRow("self-hosted gitlab needs a token") << "gitlab" << v << true;
    v.azdoProject = " ";
    QTest::addRow("azdo blank") << "azdo" << v << true;
}

void TestConnectorRules::submitDisabled()
{
    QFETCH(QString, form);
    QFETCH(ConnectorFormValues, values);
    QFETCH(bool, disabled);
    QCOMPARE(ConnectorForms::submitDisabled(form, values), disabled);
}

void TestConnectorRules::sheetRights_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("manages");
    QTest::addColumn<bool>("addsOwn");
    QTest::addRow("pm") << QList<Role>{Role::pm} << false << true << true << true;
    QTest::addRow("product owner") << QList<Role>{Role::po} << false << true << false << true;
    // Managing and adding one's own are separate rights. Admin grants the first without the
    // second, while a product owner has the second without the first.
    QTest::addRow("stakeholder-only admin") << QList<Role>{Role::stakeholder} << true << true << true << false;
    QTest::addRow("no roles") << QList<Role>() << false << true << false << false;
    QTest::addRow("not a member") << QList<Role>{Role::pm} << false << false << false << false;
}

void TestConnectorRules::sheetRights()
{
    QFETCH(QList<Role>, roles);
    QFETCH(bool, admin);
    QFETCH(bool, member);
    QFETCH(bool, manages);
    QFETCH(bool, addsOwn);
    Project project;
    project.slug = "shop";
    // For a non-member the list stays empty, so the pm role in that row reaches nobody and both
    // rights are refused.
    if (member)
        project.members = {Member{"me", roles, admin}};
    QCOMPARE(ConnectorsSheet::manages(project, "me"), manages);
    QCOMPARE(ConnectorsSheet::mayAddOwn(project, "me"), addsOwn);
    Workspace workspace;
    workspace.slug = "acme";
    QCOMPARE(ConnectorsSheet::returnTo(project, workspace), "/p/acme/shop");
    // With no workspace its part of the path is left empty, and the project slug keeps its place.
    QCOMPARE(ConnectorsSheet::returnTo(project, std::nullopt), "/p//shop");
}

// When a provider is connected twice, the first in the list decides the status shown. Linear
// therefore stays "pending" although the later one is connected; age is judged by position, as
// neither has a creation time set here.
void TestConnectorRules::addedKeepsTheOldest()
{
    Connector older = connection("linear", "oauth", "pending");
    Connector newer = connection("linear", "oauth", "connected");
    QCOMPARE(ConnectorsSheet::added({older, newer, connection("figma", "token", "connected")}),
             (QHash<QString, QString>{{"linear", "pending"}, {"figma", "connected"}}));
}

// Supplies main() and runs the slots. The class is declared in a source file, so its moc output
// has to be included after it.
QTEST_MAIN(TestConnectorRules)
#include "tst_connector_rules.moc"
