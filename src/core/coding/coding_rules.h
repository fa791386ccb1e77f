#pragma once

#include "core/coding/code_rows.h"
#include "core/connectors/connectors.h"
#include "core/rows/account_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! The pure decisions of the coding views: who may do what, which control and texts a
//! story's coding shows, and what a hand-off to the outside coding tool carries.
namespace CodingRules {

//! A developer or the tech lead; the admin flag alone does not count.
bool mayBuild(const std::optional<Member> &member);
//! An admin, the PM or the tech lead.
bool maySetUp(const std::optional<Member> &member);
//! Steers (stops, instructs, answers) \a session: its requester, or a tech lead.
bool maySteer(const CodeSession &session, const QString &meId, const std::optional<Member> &member);

//! The connected connections of a repository host, in list order.
QList<Connector> repoConnectors(const QList<Connector> &connectors);
//! The provider of the repository connection \a settings name, when it is connected.
std::optional<QString> provider(const QList<Connector> &connectors, const std::optional<CodeSettings> &settings);
//! "merge request" for GitLab, "PR" otherwise.
QString prWord(const std::optional<QString> &provider);

//! The newest session of the story that still runs.
std::optional<CodeSession> liveSession(const QList<CodeSession> &sessions, const QString &fileId);
//! The newest session of the story that is neither merged nor closed.
std::optional<CodeSession> currentSession(const QList<CodeSession> &sessions, const QString &fileId);

//! The story card's implement control.
struct Control
{
    enum class Layout {
        build,    //!< filled: Vantoly builds it
        handoff,  //!< "Implement" with the last hand-off mode, and the menu
        menuOnly, //!< only the "Implement" menu: no hand-off mode chosen yet
    };
    //! The menu's last line, below the hand-offs.
    enum class Footer {
        none,        //!< the build layout has none
        connect,     //!< no repository connection
        rolesKeep,   //!< coding is on, the member may not build
        switchOn,    //!< the item that opens the Coding page
        waitForLead, //!< coding is off, the member may not switch it on
    };
    Layout layout = Layout::menuOnly;
    QString title;   //!< of the main button; empty for menuOnly
    bool opensSheet = false; //!< the main button (and the menu's build item) start a session
    QString toolTip;
    Footer footer = Footer::none;

    friend bool operator==(const Control &, const Control &) = default;
};
struct ControlFacts
{
    bool mayBuild = false;
    bool maySetUp = false;
    bool codingOn = false;
    bool repoConnected = false;
    bool hasLive = false;
    bool hasCurrent = false;
    QString devTool; //!< "web", "terminal" or empty
};
Control control(const ControlFacts &facts);
//! The menu's footer sentence; empty for Footer::none and Footer::switchOn (an item).
QString footerText(Control::Footer footer);

//! The `owner/name` repositories GitHub connections list under `repos`, in order,
//! duplicates kept; pieces split at commas and white space.
QStringList githubRepos(const QList<Connector> &connectors);
//! The repository stored for \a projectId in \a devRepos (a JSON object of texts) when it
//! is listed in \a repos, else the first of \a repos.
std::optional<QString> chosenRepo(const QString &devRepos, const QString &projectId, const QStringList &repos);
//! \a devRepos with \a projectId's entry set to \a repo; other projects' entries stay.
QString withRepo(const QString &devRepos, const QString &projectId, const QString &repo);

//! The first word of \a name; "Someone" without one.
QString firstName(const std::optional<QString> &name);
//! The story's title from its first "# " heading without the key, else from the file
//! name without extension and key, hyphens as spaces, else the key.
QString storyTitle(const QString &text, const std::optional<QString> &fileName, const QString &key);
//! \a title lower-cased, runs outside a-z and 0-9 as one hyphen, cut to 40, hyphens trimmed.
QString slug(const QString &title);
//! "vantoly/<key>" and "-<slug>" when the slug is not empty.
QString branchName(const QString &key, const QString &title);

//! The longest story text a prompt carries whole, in user-perceived characters.
constexpr int promptStoryLimit = 2400;
//! The complete instruction a hand-off carries.
QString prompt(const QString &key, const QString &projectName, const std::optional<QString> &epic,
               const QString &storyText, const QString &fileName);
//! \a page with the query `prompt` and, with a repository, `repositories`.
QUrl webAddress(const QUrl &page, const QString &prompt, const std::optional<QString> &repo);
//! \a link with the query `repo` when there is one, then `q`.
QUrl terminalAddress(const QUrl &link, const std::optional<QString> &repo, const QString &prompt);

//! Dollars of \a cap credits, the remainder dropped.
qint64 dollars(qint64 cap);
//! The live sessions other than queued ones: those that hold a slot.
QList<CodeSession> running(const QList<CodeSession> &sessions);

//! The session panel's texts and parts for one session.
struct Panel
{
    enum class Icon { spinner, askingDot, pull, merge, warning, stop };
    enum class Composer { none, live, answer, change, carryOn };
    QString heading;
    Icon icon = Icon::stop;
    QString stopTitle; //!< empty: no stop control
    QString paragraph; //!< the status's explanation; empty for none
    Composer composer = Composer::none;
    bool prBlock = false;

    friend bool operator==(const Panel &, const Panel &) = default;
};
Panel panel(const CodeSession &session, bool canSteer, const QString &starterFirstName,
            const std::optional<QString> &provider);
//! Placeholder, button title and kind sent of \a composer.
struct ComposerText
{
    QString placeholder, button, kind;
    friend bool operator==(const ComposerText &, const ComposerText &) = default;
};
ComposerText composerText(Panel::Composer composer, const QString &storyKey);
//! Only an http(s) address with a host opens as a link.
std::optional<QUrl> webLink(const std::optional<QString> &address);

//! The Coding page's group of a session.
enum class Group { running, drafts, finished };
Group group(const CodeSession &session);
//! The group's title: "Running", "Draft PRs" or "Draft merge requests", "Finished (last 30 days)".
QString groupTitle(Group group, const std::optional<QString> &provider);
//! The row's status: "PR #42" for a numbered open draft, else the status label.
QString rowStatus(const CodeSession &session, const std::optional<QString> &provider);
//! The counts line of the page's sessions header.
QString countsLine(int running, int limit, const std::optional<QString> &boxState);

} // namespace CodingRules
