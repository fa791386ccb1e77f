/*
 * Describes the services a project can connect to, decodes stored connections, and derives two
 * things from them: a brand and whether a tool writes. The provider table is built on first use
 * and then shared for the life of the program, with ConnectorProvider::of() searching it by id.
 * Connector::brand() asks that table first and falls back to words in the connection's address and
 * name. Decoding reports malformed fields through Json::Fields, while classifying a tool trusts
 * its own hint before looking at its name.
 */
#include "core/connectors/connectors.h"

#include "core/rows/json_fields.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

// No slash is inserted between the two parts, so the path has to bring its own.
QString https(const char *host, const char *path)
{
    return QStringLiteral("https://") + QLatin1String(host) + QLatin1String(path);
}

QList<ConnectorProvider> catalogue()
{
    using Auth = ConnectorProvider::Auth;
    const QString arrow = QStringLiteral(" \u2192 ");
    // The values are matched to the fields by position. Many neighbours are texts, so two swapped
    // ones would still compile; a new field in the struct has to be placed here, in the next entry
    // and in the helper below.
    ConnectorProvider atlassian{
        "atlassian", "Jira & Confluence", "Atlassian", Auth::OAuth,
        "Search, create and update Jira issues; read, create and update Confluence pages.", "atlassian",
        QStringLiteral("Create it with all scopes at ") + QLatin1String(ConnectorHosts::atlassianAccount) + arrow
            + QStringLiteral("Security") + arrow + QStringLiteral("API tokens") + arrow
            + QStringLiteral("Create API token with scopes") + arrow
            + QStringLiteral("Atlassian MCP V2. Your Atlassian admin must allow API tokens for the Rovo MCP server."),
        https(ConnectorHosts::atlassianAccount, "/manage-profile/security/api-tokens"),
        {{"jiraProject", "Jira project", "VD", "The project key stories go to"},
         {"confluenceSpace", "Confluence space", "VD", "The space docs are published to"}},
        false, QStringLiteral("jira-confluence")};
    ConnectorProvider figma{
        "figma", "Figma", "Figma", Auth::Token,
        "Read-only, for the whole team: Vantoly reads designs, frames and variables, and checks them against the UX "
        "document and stories.",
        "figma",
        QStringLiteral("A Figma personal access token (starts with ") + QLatin1String(ConnectorHosts::figmaTokenPrefix)
            + QStringLiteral("): Figma") + arrow + QStringLiteral("Settings") + arrow + QStringLiteral("Security") + arrow
            + QStringLiteral("Personal access tokens. Vantoly sees what that account can see."),
        https(ConnectorHosts::figmaHelp, "/hc/en-us/articles/8085703771159-Manage-personal-access-tokens"),
        {}, false, QStringLiteral("figma")};
    // Builds the entries that have no token instructions and no address for creating one: those
    // are the two std::nullopt values. The guide comes before settings and personal here, unlike
    // in the struct, so that the last two can have defaults.
    const auto plain = [](const char *id, const char *name, const char *by, Auth auth, const QString &blurb,
                          const char *brand, std::optional<QString> guide, QList<ConnectorProvider::Setting> settings = {},
                          bool personal = false) {
        return ConnectorProvider{id,     name, by, auth, blurb, brand, std::nullopt, std::nullopt, std::move(settings),
                                 personal, std::move(guide)};
    };
    const QString gitlabBlurb = QStringLiteral("Follows pushes and merge requests on ") + QLatin1String(ConnectorHosts::gitlab)
        + QStringLiteral(" or your own GitLab, links them to stories and keeps their status current. With coding switched "
                         "on, Vantoly also opens draft merge requests.");
    // This order is the one all() hands out. The ids are what a connection's provider text is
    // compared with, so changing one cuts existing connections off from their entry. "figma" and
    // "figma-edit" share a brand but are separate providers, and the latter is the only personal
    // one.
    return {
        atlassian,
        figma,
        plain("figma-edit", "Figma editing", "Figma", Auth::None,
              "Lets Vantoly edit designs in your own Figma, under your name, when you ask. You pair your Figma plugin "
              "once; no token.",
              "figma", std::nullopt, {}, true),
        plain("linear", "Linear", "Linear", Auth::OAuth, "Issues, projects and cycles.", "linear",
              QStringLiteral("linear-notion-sentry"), {{"linearTeam", "Team", "ENG", "The team issues go to"}}),
        plain("notion", "Notion", "Notion", Auth::OAuth, "Search, read and write pages and databases.", "notion",
              QStringLiteral("linear-notion-sentry")),
        plain("sentry", "Sentry", "Sentry", Auth::OAuth, "Errors and issues from production, for QA and DevOps.", "sentry",
              QStringLiteral("linear-notion-sentry")),
        plain("github", "GitHub", "GitHub", Auth::App,
              "Follows pushes and pull requests, links them to stories and keeps their status current. With coding "
              "switched on, Vantoly also opens draft pull requests.",
              "github", QStringLiteral("github")),
        plain("azdo", "Azure DevOps", "Microsoft", Auth::App,
              "Follows pushes and pull requests in Azure Repos, links them to stories and keeps their status current. "
              "With coding switched on, Vantoly also opens draft pull requests.",
              "azuredevops", QStringLiteral("azure-devops")),
        plain("gitlab", "GitLab", "GitLab", Auth::App, gitlabBlurb, "gitlab", QStringLiteral("gitlab")),
    };
}

const QSet<QString> &writeWords()
{
    // Entries must be lower case, because isReadOnly() lower-cases a name before the lookup. They
    // match whole words: "set" does not catch "settings".
    static const QSet<QString> words{
        "create",   "update",  "edit",     "delete",   "remove",    "add",     "transition", "move",    "assign",
        "set",      "post",    "publish",  "write",    "comment",   "close",   "merge",      "archive", "upload",
        "link",     "send",    "submit",   "approve",  "reopen",    "resolve", "rename",     "upsert",  "insert",
        "patch",    "put",     "replace",  "duplicate", "invite",   "execute", "setup",      "pair",    "instantiate",
        "clone",    "resize",  "arrange",  "import",   "batch",     "reorder", "skip",       "append",  "reset"};
    return words;
}

} // namespace

const QList<ConnectorProvider> &ConnectorProvider::all()
{
    // Built on the first call and never changed afterwards, so the pointers of() returns into it
    // stay valid.
    static const QList<ConnectorProvider> providers = catalogue();
    return providers;
}

const ConnectorProvider *ConnectorProvider::of(const QString &id)
{
    // The comparison is exact, including case. An id outside the table gives a null pointer, which
    // callers have to test for, as brand() does.
    for (const ConnectorProvider &provider : all()) {
        if (provider.id == id)
            return &provider;
    }
    return nullptr;
}

Connector::Tool Connector::Tool::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "connector tool");
    Tool tool{fields.text("name"), std::nullopt};
    // Missing annotations are allowed and leave the member empty; present ones must be an object.
    // Together with the optional hint, a tool can say read-only, say not read-only, or say
    // nothing, and isReadOnly() treats these three differently.
    if (!fields.isMissing("annotations")) {
        const QJsonValue annotations = fields.raw("annotations");
        if (!annotations.isObject())
            fields.fail("annotations", "is not an object");
        tool.annotations = Annotations{Json::Fields(annotations, "tool annotations").optionalBoolean("readOnlyHint")};
    }
    return tool;
}

Connector Connector::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "connector");
    Connector c;
    c.id = fields.text("id");
    c.projectId = fields.text("project_id");
    c.provider = fields.text("provider");
    c.name = fields.text("name");
    c.serverUrl = fields.text("server_url");
    c.auth = fields.text("auth");
    c.status = fields.text("status");
    c.error = fields.optionalText("error");
    c.tools = fields.list<Tool>("tools");
    const QJsonValue settings = fields.raw("settings");
    // An undefined value means the key is absent, which gets its own message; null or a list is
    // reported as the wrong type.
    if (!settings.isObject())
        fields.fail("settings", settings.isUndefined() ? "is missing" : "is not an object");
    const QJsonObject object = settings.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value of another type rejects the settings instead of being skipped: {"linearTeam":
        // 5} fails, {"linearTeam": "ENG"} passes.
        if (!it.value().isString())
            fields.fail("settings", "holds a value that is not text");
        c.settings.insert(it.key(), it.value().toString());
    }
    c.createdBy = fields.optionalText("created_by");
    c.ownerId = fields.optionalText("owner_id");
    const QJsonValue syncEnabled = fields.raw("sync_enabled");
    // There is no conversion and no default: 1, "true" and null are refused like any other value
    // that is not a flag.
    if (!syncEnabled.isBool())
        fields.fail("sync_enabled", syncEnabled.isUndefined() ? "is missing" : "is not a flag");
    c.syncEnabled = syncEnabled.toBool();
    c.syncStatus = fields.text("sync_status");
    c.syncError = fields.optionalText("sync_error");
    c.syncedAt = fields.optionalText("synced_at");
    return c;
}

QString Connector::brand() const
{
    // The qualifier is needed: the new pointer has the same name as the member and already hides
    // it inside its own initialiser.
    if (const ConnectorProvider *provider = ConnectorProvider::of(this->provider))
        return provider->brand;
    // The space keeps a word from being found across the seam, half at the end of the address and
    // half at the start of the name.
    const QString text = (serverUrl + u' ' + name).toLower();
    const bool jira = text.contains(QLatin1String("jira"));
    const bool confluence = text.contains(QLatin1String("confluence"));
    // A single product gives its own brand; both together, or just the company's word, give the
    // shared one. "Confluence docs" becomes "confluence", "Jira and Confluence" becomes
    // "atlassian".
    if (jira || confluence || text.contains(QLatin1String("atlassian"))) {
        if (confluence && !jira)
            return QStringLiteral("confluence");
        if (jira && !confluence)
            return QStringLiteral("jira");
        return QStringLiteral("atlassian");
    }
    // Drops the host's last label, as "a.b.c" becomes "a.b", so the search does not depend on the
    // ending.
    const QString azureHost = QString::fromLatin1(ConnectorHosts::azureDevOps).section(u'.', 0, -2);
    if (text.contains(azureHost) || text.contains(QLatin1String(ConnectorHosts::azureDevOpsLegacy))
        || text.contains(QLatin1String("azure devops")))
        return QStringLiteral("azuredevops");
    // The first hit in this order wins: a connection named "GitHub to Linear" gets "linear". The
    // Atlassian and Azure tests above take precedence over all of these.
    for (const char *brand : {"linear", "notion", "sentry", "github", "gitlab", "figma"}) {
        if (text.contains(QLatin1String(brand)))
            return QLatin1String(brand);
    }
    return QStringLiteral("mcp");
}

int Connector::writeTools() const
{
    // Counts the tools not recognised as read-only, so both an explicit hint and the words of the
    // name play a part; no tools give 0.
    return int(std::count_if(tools.cbegin(), tools.cend(), [](const Tool &tool) { return !isReadOnly(tool); }));
}

bool Connector::isReadOnly(const Tool &tool)
{
    // An explicit hint wins in both directions: "delete_page" marked read-only counts as such, and
    // "get_page" marked otherwise counts as writing.
    if (tool.annotations && tool.annotations->readOnlyHint)
        return *tool.annotations->readOnlyHint;
    static const QRegularExpression camel(QStringLiteral("([a-z0-9])([A-Z])"));
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QString name = tool.name;
    // Has to happen before toLower(), which erases the capitals that mark the word boundaries. A
    // space goes between a small letter or digit and a capital: "updateIssue" becomes "update
    // Issue".
    name.replace(camel, QStringLiteral("\\1 \\2"));
    const QStringList words = name.toLower().split(separators, Qt::SkipEmptyParts);
    // A single write word anywhere is enough: "jira_updateIssue" splits into jira, update, issue
    // and is not read-only, while "getSettings" gives get, settings and is. A name without letters
    // or digits yields no words and counts as read-only.
    return std::none_of(words.cbegin(), words.cend(), [](const QString &word) { return writeWords().contains(word); });
}
