#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

//! The public hosts of the outside services the connectors name, in one place.
namespace ConnectorHosts {
inline constexpr char atlassianAccount[] = "id.atlassian.com";
inline constexpr char azureDevOps[] = "dev.azure.com";
//! The older Azure DevOps domain, whose organisations live in sub-domains.
inline constexpr char azureDevOpsLegacy[] = "visualstudio.com";
inline constexpr char gitlab[] = "gitlab.com";
//! A made-up self-hosted GitLab server, for examples.
inline constexpr char gitlabExample[] = "git.acme.example";
inline constexpr char figmaHelp[] = "help.figma.com";
//! The prefix Figma's personal access tokens begin with.
inline constexpr char figmaTokenPrefix[] = "figd_";
} // namespace ConnectorHosts

//! One outside tool a project can be connected to, from the fixed catalogue.
struct ConnectorProvider
{
    //! How a connection is made.
    enum class Auth { OAuth, Token, None, App };

    //! An extra setting the provider declares.
    struct Setting
    {
        QString key, label, placeholder, hint;
        friend bool operator==(const Setting &, const Setting &) = default;
    };

    QString id; //!< sent as `provider` and stored in the row's `provider`
    QString name;
    QString by; //!< the maker
    Auth auth = Auth::OAuth;
    QString blurb;
    QString brand; //!< the brand mark's name
    std::optional<QString> tokenHint;
    std::optional<QString> tokenLink;
    QList<Setting> settings;
    bool personal = false; //!< belongs to the member who makes it, not the team
    //! The slug of the site's guide page, under `guides/`.
    std::optional<QString> guide;

    friend bool operator==(const ConnectorProvider &, const ConnectorProvider &) = default;

    //! The nine providers, in the order the add panel lists them.
    static const QList<ConnectorProvider> &all();
    //! The entry whose id equals \a id exactly (letter case counts), or null.
    static const ConnectorProvider *of(const QString &id);
};

//! One connection of a project: a row of `project_connectors`.
struct Connector
{
    struct Tool
    {
        struct Annotations
        {
            std::optional<bool> readOnlyHint;
            friend bool operator==(const Annotations &, const Annotations &) = default;
        };
        QString name;
        std::optional<Annotations> annotations;
        friend bool operator==(const Tool &, const Tool &) = default;
        static Tool fromJson(const QJsonValue &value);
    };

    QString id;
    QString projectId;
    QString provider; //!< a catalogue id, or "custom"
    QString name;
    QString serverUrl;
    QString auth; //!< "oauth", "token", "none" or "app"
    QString status; //!< "connected", "pending", or a failure
    std::optional<QString> error;
    QList<Tool> tools;
    QMap<QString, QString> settings;
    std::optional<QString> createdBy;
    std::optional<QString> ownerId; //!< set for a member's own connection
    bool syncEnabled = true;
    QString syncStatus;
    std::optional<QString> syncError;
    std::optional<QString> syncedAt; //!< ISO-8601, as stored

    friend bool operator==(const Connector &, const Connector &) = default;

    //! Reads a row strictly: every required column present with its type, settings all
    //! text; throws Json::DecodeError otherwise.
    static Connector fromJson(const QJsonValue &value);

    //! The brand mark: the catalogue entry's, else the one the address and name point to,
    //! else "mcp".
    QString brand() const;
    //! The number of tools that can change things.
    int writeTools() const;
    //! A tool's own read-only hint, else whether no word of its name is a writing verb.
    static bool isReadOnly(const Tool &tool);
};
