/*
 * Decides from plain values who may build, set up or steer, which session, repository and branch
 * belong to a story, and what the coding views say. Nothing is stored or changed here: withRepo(),
 * for one, returns a new text that the caller has to keep. control() and panel() take permissions
 * as ready flags and return choices; footerText() and composerText() then turn the chosen footer
 * or composer into words. The provider found by provider() is what prWord(), panel(), groupTitle()
 * and rowStatus() need to name the host or the request.
 */
#include "core/coding/coding_rules.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace CodingRules {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CodingRules", text);
}

// Without a member there is no role, so the permission checks below can pass an empty optional
// straight through.
bool holds(const std::optional<Member> &member, Role role)
{
    return member && member->roles.contains(role);
}

//! \a devRepos as a map of texts; none unless it is a JSON object whose values are all text.
std::optional<QJsonObject> reposObject(const QString &devRepos)
{
    // Text that does not parse gives a null document, so empty and malformed input both end at the
    // test below.
    const QJsonDocument document = QJsonDocument::fromJson(devRepos.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One value of another type voids the whole map, not just its own entry.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return object;
}

//! The first \a count user-perceived characters of \a text, or none when it has no more.
std::optional<QString> cutAt(const QString &text, int count)
{
    // Boundaries are counted by grapheme, so a letter with its combining marks or a joined emoji
    // is not split. With count 2, "abc" reaches a third boundary and returns "ab"; "ab" runs out
    // of boundaries first and returns none, which tells the caller that nothing was cut.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (finder.toNextBoundary() != -1) {
        if (seen == count)
            return text.left(end);
        end = finder.position();
        ++seen;
    }
    return std::nullopt;
}

// Characters is a set, not a prefix: every leading and trailing character found in it goes, in
// whatever order they stand. Those inside the text stay.
QString trimmedOf(QString text, const QString &characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

//! \a address with \a items as its query, every name and value percent-encoded here, so
//! that "+", "&" and "#" in a value reach the tool as they are.
QUrl withQuery(const QUrl &address, const QList<std::pair<QString, QString>> &items)
{
    // An address without a scheme cannot be opened as a link, so the caller gets an empty URL
    // instead of a half-built one.
    if (!address.isValid() || address.scheme().isEmpty())
        return {};
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query.append('&');
        // The value "a+b&c" becomes "a%2Bb%26c"; only the "&" and "=" added here separate items.
        // The result is pure ASCII, which is why fromLatin1() below loses nothing.
        query.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
    }
    QUrl url = address;
    // This replaces a query the address already had; it does not add to it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace

bool mayBuild(const std::optional<Member> &member)
{
    // Being an admin is not enough here, unlike in maySetUp(), where in turn the developer role
    // alone is not enough.
    return holds(member, Role::developer) || holds(member, Role::techLead);
}

bool maySetUp(const std::optional<Member> &member)
{
    return member && (member->admin || holds(member, Role::pm) || holds(member, Role::techLead));
}

bool maySteer(const CodeSession &session, const QString &meId, const std::optional<Member> &member)
{
    // A session without a requester equals no id, not even an empty one, so only the tech lead can
    // steer it.
    return session.requestedBy == meId || holds(member, Role::techLead);
}

QList<Connector> repoConnectors(const QList<Connector> &connectors)
{
    QList<Connector> result;
    for (const Connector &connector : connectors) {
        if (CodeBox::repoProviders().contains(connector.provider) && connector.status == QLatin1String("connected"))
            result.append(connector);
    }
    return result;
}

std::optional<QString> provider(const QList<Connector> &connectors, const std::optional<CodeSettings> &settings)
{
    if (!settings || !settings->connectorId)
        return std::nullopt;
    // Only connected repository hosts are searched. Settings that still name a disconnected
    // connector therefore give none, and prWord() and hostName() then fall back to "PR" and
    // "GitHub".
    for (const Connector &connector : repoConnectors(connectors)) {
        if (connector.id == *settings->connectorId)
            return connector.provider;
    }
    return std::nullopt;
}

QString prWord(const std::optional<QString> &provider)
{
    return provider == QLatin1String("gitlab") ? tr("merge request") : tr("PR");
}

std::optional<CodeSession> liveSession(const QList<CodeSession> &sessions, const QString &fileId)
{
    // With several live sessions for one file, the first in the caller's order is returned.
    for (const CodeSession &session : sessions) {
        if (session.fileId == fileId && session.isLive())
            return session;
    }
    return std::nullopt;
}

std::optional<CodeSession> currentSession(const QList<CodeSession> &sessions, const QString &fileId)
{
    for (const CodeSession &session : sessions) {
        // Wider than liveSession(): failed, stopped and open-draft sessions count too, because
        // they can still be continued. A story whose only session is stopped has a current session
        // but no live one.
        if (session.fileId == fileId && session.status != QLatin1String("merged") && session.status != QLatin1String("closed"))
            return session;
    }
    return std::nullopt;
}

Control control(const ControlFacts &facts)
{
    Control result;
    // Both flags are needed for building. When either is missing, the code below offers the
    // hand-off or the bare menu, with a footer that tells why.
    if (facts.mayBuild && facts.codingOn) {
        result.layout = Control::Layout::build;
        // A live session is also a current one, so hasLive has to be tested first; the other way
        // round its title would never show.
        result.title = facts.hasLive ? tr("Vantoly is on it") : facts.hasCurrent ? tr("Vantoly's work") : tr("Vantoly builds it");
        // The sheet opens only when there is no current session; otherwise the tool tip points to
        // the one already there.
        result.opensSheet = !facts.hasCurrent;
        if (facts.hasCurrent)
            result.toolTip = tr("Its session is below");
        return result;
    }
    result.layout = facts.devTool.isEmpty() ? Control::Layout::menuOnly : Control::Layout::handoff;
    if (!facts.devTool.isEmpty())
        result.title = tr("Implement");
    // The order goes from the most basic obstacle on: without a connected repository the other
    // hints are of no use. If coding is on at this point, mayBuild must be false, since both
    // together returned above, so the roles are the reason. maySetUp matters only while coding is
    // off.
    result.footer = !facts.repoConnected ? Control::Footer::connect
        : facts.codingOn                 ? Control::Footer::rolesKeep
        : facts.maySetUp                 ? Control::Footer::switchOn
                                         : Control::Footer::waitForLead;
    return result;
}

QString footerText(Control::Footer footer)
{
    // There is no default branch, so a compiler that checks enum switches can point out a value
    // added later. The values none and switchOn give an empty text.
    switch (footer) {
    case Control::Footer::connect:
        return tr("For Vantoly to build stories itself, connect GitHub, GitLab or Azure DevOps first (Connectors).");
    case Control::Footer::rolesKeep:
        return tr("Developers and the tech lead can have Vantoly build it.");
    case Control::Footer::waitForLead:
        return tr("Vantoly can build stories itself once the tech lead or the PM switches on coding.");
    case Control::Footer::none:
    case Control::Footer::switchOn:
        break;
    }
    return {};
}

QStringList githubRepos(const QList<Connector> &connectors)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // A piece must be exactly owner/name. From "team/web, team/api docs" the first two are kept
    // and "docs" is dropped for lack of a slash; a full web address fails on its colon and extra
    // slashes.
    static const QRegularExpression repo(QStringLiteral("^[\\w.-]+/[\\w.-]+$"));
    QStringList result;
    for (const Connector &connector : connectors) {
        if (connector.provider != QLatin1String("github"))
            continue;
        for (const QString &piece : connector.settings.value(QStringLiteral("repos")).split(separators, Qt::SkipEmptyParts)) {
            if (repo.match(piece).hasMatch())
                result.append(piece);
        }
    }
    return result;
}

std::optional<QString> chosenRepo(const QString &devRepos, const QString &projectId, const QStringList &repos)
{
    if (const std::optional<QJsonObject> stored = reposObject(devRepos)) {
        const QJsonValue value = stored->value(projectId);
        // A stored choice counts only while the repository is still offered; otherwise the first
        // one offered takes its place.
        if (value.isString() && repos.contains(value.toString()))
            return value.toString();
    }
    if (repos.isEmpty())
        return std::nullopt;
    return repos.first();
}

QString withRepo(const QString &devRepos, const QString &projectId, const QString &repo)
{
    // Other projects keep their entries, and an earlier choice for this project is replaced. If
    // the stored text is unusable, the map starts empty and holds just this entry afterwards.
    QJsonObject stored = reposObject(devRepos).value_or(QJsonObject());
    stored.insert(projectId, repo);
    return QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
}

QString firstName(const std::optional<QString> &name)
{
    // Skipping empty parts makes " Ana Maria" give "Ana", and makes a name of spaces only count as
    // no name.
    const QStringList words = name.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? tr("Someone") : words.first();
}

QString storyTitle(const QString &text, const std::optional<QString> &fileName, const QString &key)
{
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // "## " does not match, because its second character is not a space, so only top-level
        // headings count.
        if (!line.startsWith(QLatin1String("# ")))
            continue;
        QString title = line.mid(2).trimmed();
        // With the key PAY-12, "# PAY-12: Card refunds" gives "Card refunds". The key is matched
        // in any letter case, and the separators after it are stripped along with it.
        if (title.startsWith(key, Qt::CaseInsensitive))
            title = trimmedOf(title.mid(key.size()), QStringLiteral(" :-\u00b7"));
        if (!title.isEmpty())
            return title;
        // Only the first top-level heading may supply the title. If nothing but the key stands in
        // it, the search ends and the file name is used, so that a later heading is not taken for
        // the title.
        break;
    }
    static const QRegularExpression extension(QStringLiteral("\\.(story|md)$"));
    QString title = fileName.value_or(key);
    title.remove(extension);
    // For PAY-12, "PAY-12-card-refunds.md" has become "PAY-12-card-refunds" here and ends as "card
    // refunds". The key must go before hyphens turn into spaces, because it contains a hyphen
    // itself and would no longer match.
    if (title.startsWith(key, Qt::CaseInsensitive))
        title = trimmedOf(title.mid(key.size()), QStringLiteral("-"));
    title.replace(u'-', u' ');
    return title.isEmpty() ? key : title;
}

QString slug(const QString &title)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    // The cut to 40 characters comes before the trimming, since it can leave a hyphen at the end.
    // "Card refunds: v2!" gives "card-refunds-v2". Letters outside a to z count as separators, so
    // a title in another script can give an empty slug.
    return trimmedOf(title.toLower().replace(outside, QStringLiteral("-")).left(40), QStringLiteral("-"));
}

QString branchName(const QString &key, const QString &title)
{
    const QString tail = slug(title);
    // Key PAY-12 and title "Card refunds" end in "PAY-12-card-refunds". With an empty slug the
    // name stops at the key, without a trailing hyphen.
    return QStringLiteral("vantoly/") + key + (tail.isEmpty() ? QString() : u'-' + tail);
}

QString prompt(const QString &key, const QString &projectName, const std::optional<QString> &epic,
               const QString &storyText, const QString &fileName)
{
    QString story = storyText.trimmed();
    // The limit counts user-perceived characters of the trimmed story. The note about the cut is
    // added on top, so the result can be longer than the limit; the note names the file so that
    // the reader can find the rest.
    if (const std::optional<QString> kept = cutAt(story, promptStoryLimit))
        story = kept->trimmed() + QStringLiteral("\n[\u2026cut; the full story is ") + fileName + QStringLiteral(" in Vantoly]");
    // The text is joined with + rather than filled in with arg(), so a "%1" inside a story or
    // project name stays as written.
    QString text = QStringLiteral("Implement ") + key + QStringLiteral(" from the Vantoly project \"") + projectName + u'"';
    if (epic)
        text += QStringLiteral(" (epic ") + *epic + u')';
    text += QStringLiteral(".\n\n") + story;
    text += QStringLiteral("\n\nFollow this repo's CLAUDE.md and conventions. Work on a branch named after ") + key;
    text += QStringLiteral(", cover the acceptance criteria with tests, and open a pull request that mentions ") + key;
    text += QStringLiteral(". If the story is unclear, ask before building.");
    return text;
}

QUrl webAddress(const QUrl &page, const QString &prompt, const std::optional<QString> &repo)
{
    QList<std::pair<QString, QString>> items{{QStringLiteral("prompt"), prompt}};
    if (repo)
        items.append({QStringLiteral("repositories"), *repo});
    return withQuery(page, items);
}

QUrl terminalAddress(const QUrl &link, const std::optional<QString> &repo, const QString &prompt)
{
    QList<std::pair<QString, QString>> items;
    if (repo)
        items.append({QStringLiteral("repo"), *repo});
    items.append({QStringLiteral("q"), prompt});
    return withQuery(link, items);
}

qint64 dollars(qint64 cap)
{
    // A cap of 100 is one dollar, and the remainder is dropped: 250 gives 2 and 99 gives 0.
    return cap / 100;
}

QList<CodeSession> running(const QList<CodeSession> &sessions)
{
    QList<CodeSession> result;
    for (const CodeSession &session : sessions) {
        // A queued session is live but holds no slot yet, so it is left out; one that waits for an
        // answer still counts.
        if (session.isLive() && session.status != QLatin1String("queued"))
            result.append(session);
    }
    return result;
}

Panel panel(const CodeSession &session, bool canSteer, const QString &starterFirstName,
            const std::optional<QString> &provider)
{
    const QString &status = session.status;
    const QString pr = prWord(provider);
    // The number carries its own leading space, so "PR" and " #7" join to "PR #7", and without a
    // number no stray space is left.
    const QString number = session.prNumber ? QStringLiteral(" #%1").arg(*session.prNumber) : QString();
    Panel result;
    // An open draft without a number falls through to the plain status label at the end of the
    // chain. The arg() call with several texts fills all places in one pass, so a "%" in an
    // inserted text is not filled again.
    if (status == QLatin1String("pr_open") && session.prNumber)
        result.heading = tr("Draft %1%2 is open on %3").arg(pr, number, CodeBox::hostName(provider));
    else if (status == QLatin1String("asking"))
        result.heading = canSteer ? tr("Needs your answer") : tr("Waiting on %1").arg(starterFirstName);
    else if (status == QLatin1String("merged"))
        result.heading = session.prNumber ? tr("Merged \u00b7 %1%2").arg(pr, number) : tr("Merged");
    else if (status == QLatin1String("closed"))
        result.heading = tr("%1%2 closed without merging").arg(provider == QLatin1String("gitlab") ? tr("Merge request") : tr("PR"), number);
    else
        result.heading = session.statusLabel();

    const bool live = session.isLive();
    // Asking is a live status too, so it is tested before the last branch; otherwise it would get
    // the spinner. Stopped, closed and unknown words end with the stop icon.
    if (status == QLatin1String("pr_open"))
        result.icon = Panel::Icon::pull;
    else if (status == QLatin1String("merged"))
        result.icon = Panel::Icon::merge;
    else if (status == QLatin1String("failed"))
        result.icon = Panel::Icon::warning;
    else if (status == QLatin1String("asking"))
        result.icon = Panel::Icon::askingDot;
    else
        result.icon = live ? Panel::Icon::spinner : Panel::Icon::stop;

    // A queued session has not begun, so its button says Cancel. Sessions that are no longer live
    // get no title.
    if (canSteer && live)
        result.stopTitle = status == QLatin1String("queued") ? tr("Cancel") : tr("Stop");

    // Statuses not named in this chain leave the paragraph empty. The failed text appends a
    // sentence that starts with a space, so it follows directly on the session's own error.
    if (status == QLatin1String("queued"))
        result.paragraph = tr("Every slot on this project's dev box is busy. It starts by itself when one frees up.");
    else if (status == QLatin1String("starting") || status == QLatin1String("preparing"))
        result.paragraph = tr("The first time on a project, getting the repo ready takes a few minutes. After that it's quick.");
    else if (status == QLatin1String("failed"))
        result.paragraph = session.error.value_or(tr("Something went wrong."))
            + tr(" What it did so far is kept, and Continue picks up from there.");
    else if (status == QLatin1String("stopped"))
        result.paragraph = tr("Stopped. What it finished is kept on %1; Continue picks up from there.").arg(session.branch);

    // Failed and stopped do not count as ended: both keep a composer, in line with their
    // paragraphs, which promise that Continue picks up the work.
    const bool ended = status == QLatin1String("merged") || status == QLatin1String("closed");
    if (canSteer && !ended) {
        // Asking comes before live because it is live as well; the other way round a reply would
        // be sent as an instruction instead of an answer.
        result.composer = status == QLatin1String("asking") ? Panel::Composer::answer
            : live                                          ? Panel::Composer::live
            : status == QLatin1String("pr_open")            ? Panel::Composer::change
                                                            : Panel::Composer::carryOn;
    }
    // This does not depend on canSteer, so members who cannot steer get the block too.
    result.prBlock = status == QLatin1String("pr_open") || ended;
    return result;
}

ComposerText composerText(Panel::Composer composer, const QString &storyKey)
{
    // The third text of each result is a fixed word, not a label, and so stays out of tr(): in
    // another language it must still read "answer" or "instruction".
    switch (composer) {
    case Panel::Composer::answer:
        return {tr("Your answer"), tr("Answer"), QStringLiteral("answer")};
    case Panel::Composer::live:
        return {tr("Tell Vantoly something about %1").arg(storyKey), tr("Send"), QStringLiteral("instruction")};
    case Panel::Composer::change:
        return {tr("What should change? It carries on with the same branch and draft."), tr("Continue"),
                QStringLiteral("instruction")};
    case Panel::Composer::carryOn:
        return {tr("What should it do next? It carries on where it stopped."), tr("Continue"), QStringLiteral("instruction")};
    case Panel::Composer::none:
        break;
    }
    return {};
}

std::optional<QUrl> webLink(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    // Strict parsing refuses a malformed address instead of repairing it. The tests below also
    // need a host and a web scheme, so "team/web" and a mailto: address give none. QUrl
    // lower-cases the scheme, so "HTTPS" passes.
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    return url;
}

Group group(const CodeSession &session)
{
    if (session.isLive())
        return Group::running;
    // Whatever is neither live nor an open draft counts as finished, including failed and stopped
    // sessions and unknown words.
    return session.status == QLatin1String("pr_open") ? Group::drafts : Group::finished;
}

QString groupTitle(Group group, const std::optional<QString> &provider)
{
    switch (group) {
    case Group::running:
        return tr("Running");
    case Group::drafts:
        // The plural is made by the "s" in the pattern: "Draft PRs" or "Draft merge requests".
        return tr("Draft %1s").arg(prWord(provider));
    case Group::finished:
        break;
    }
    return tr("Finished (last 30 days)");
}

QString rowStatus(const CodeSession &session, const std::optional<QString> &provider)
{
    // With number 7 the row reads "PR #7"; a draft without a number shows its status label
    // instead.
    if (session.status == QLatin1String("pr_open") && session.prNumber)
        return QStringLiteral("%1 #%2").arg(prWord(provider)).arg(*session.prNumber);
    return session.statusLabel();
}

QString countsLine(int running, int limit, const std::optional<QString> &boxState)
{
    QString line = tr("%1 of %2 running").arg(running).arg(limit);
    // With 1 running, a limit of 2 and the state "creating", the line starts "1 of 2 running · dev
    // box starting". Without a state the middle part is left out, and an unknown state reads as
    // off.
    if (boxState) {
        const QString &state = *boxState;
        const QString word = state == QLatin1String("running")                                      ? tr("on")
            : state == QLatin1String("creating") || state == QLatin1String("starting") ? tr("starting")
            : state == QLatin1String("stopping")                                       ? tr("switching off")
                                                                                       : tr("off");
        line += tr(" \u00b7 dev box %1").arg(word);
    }
    return line + tr(" \u00b7 it switches itself off when nothing runs");
}

} // namespace CodingRules
