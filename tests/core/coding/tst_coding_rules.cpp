/*
 * Pins down the rules behind the coding screens: who may build, set up or steer, which control and
 * panel a story shows, and the exact texts, branch names and addresses made from it. The rules are
 * called as plain functions on values built here, with no server or saved state. Two helpers build
 * connectors and sessions, and the tables feed the rules with combinations of rights, status and
 * provider. The expected strings are compared in full in most tests, so a change of wording has to
 * be made here as well.
 */
#include "core/coding/coding_rules.h"

#include <QTest>

using namespace CodingRules;
using Layout = Control::Layout;
using Footer = Control::Footer;
using Icon = Panel::Icon;
using Composer = Panel::Composer;

namespace {

// Leaving out repos passes a null string, and the settings then have no "repos" key at all, which
// differs from an empty list.
Connector connector(const QString &id, const QString &provider, const QString &status, const QString &repos = {})
{
    Connector c;
    c.id = id;
    c.provider = provider;
    c.status = status;
    if (!repos.isNull())
        c.settings.insert("repos", repos);
    return c;
}

// requestedBy stays unset, so a test about ownership has to fill it in. The sessions share one id
// and story unless a test changes them.
CodeSession session(const QString &status, std::optional<qint64> prNumber = std::nullopt)
{
    CodeSession s;
    s.id = "s1";
    s.fileId = "vd31";
    s.storyKey = "VD-31";
    s.branch = "vantoly/VD-31-tier";
    s.status = status;
    s.prNumber = prNumber;
    return s;
}

} // namespace

// Lets these enums be columns of a test table. The macro must stand outside any namespace and
// needs the full names.
Q_DECLARE_METATYPE(CodingRules::Control::Layout)
Q_DECLARE_METATYPE(CodingRules::Control::Footer)
Q_DECLARE_METATYPE(CodingRules::Panel::Icon)
Q_DECLARE_METATYPE(CodingRules::Panel::Composer)

class TestCodingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rights();
    void control_data();
    void control();
    void sessionsOfAStory();
    void repositories();
    void titles_data();
    void titles();
    void branch_data();
    void branch();
    void promptAndAddresses();
    void promptCut();
    void panel_data();
    void panel();
    void composers();
    void pageTexts();
    void links_data();
    void links();
};

void TestCodingRules::rights()
{
    const Member developer{"u1", {Role::developer}, false};
    const Member lead{"u2", {Role::techLead}, false};
    const Member admin{"u3", {Role::qa}, true};
    const Member pm{"u4", {Role::pm}, false};
    QVERIFY(mayBuild(developer) && mayBuild(lead));
    // Being an admin doesn't give the right to build; here it comes from the developer and tech
    // lead roles. Setting up is the other way round for a developer, who may build but not set up.
    QVERIFY(!mayBuild(admin) && !mayBuild(pm) && !mayBuild(std::nullopt));
    QVERIFY(maySetUp(admin) && maySetUp(pm) && maySetUp(lead));
    QVERIFY(!maySetUp(developer) && !maySetUp(std::nullopt));

    CodeSession mine = session("working");
    mine.requestedBy = "u1";
    QVERIFY(maySteer(mine, "u1", developer));
    // A developer steers their own sessions and no others, and the admin flag doesn't change that.
    // A tech lead steers anyone's.
    QVERIFY(!maySteer(mine, "u9", Member{"u9", {Role::developer}, true}));
    QVERIFY(maySteer(mine, "u2", lead));
    CodeSession nobodys = session("working");
    // A session with no requester belongs to nobody, so it must not match a developer by accident.
    QVERIFY(!maySteer(nobodys, "u1", developer));
    QVERIFY(maySteer(nobodys, "u2", lead));
}

void TestCodingRules::control_data()
{
    QTest::addColumn<bool>("build");
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("session"); // 0 none, 1 current, 2 live
    QTest::addColumn<QString>("tool");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("opensSheet");
    QTest::addColumn<Footer>("footer");
    // With the right to build and coding on, the layout is build, and the session picks the title:
    // none offers to start, a finished one is called work, a live one says it is under way. The
    // sheet opens just when there is no session yet.
    QTest::newRow("developer, coding on") << true << false << true << true << 0 << "" << Layout::build << "Vantoly builds it" << true << Footer::none;
    QTest::newRow("with a finished session") << true << false << true << true << 1 << "" << Layout::build << "Vantoly's work" << false << Footer::none;
    QTest::newRow("with a live session") << true << false << true << true << 2 << "web" << Layout::build << "Vantoly is on it" << false << Footer::none;
    QTest::newRow("admin, coding on") << false << true << true << true << 0 << "" << Layout::menuOnly << "" << false << Footer::rolesKeep;
    // Coding is off but a tool is chosen, so the story can still be handed to that tool. The
    // footer depends on rights: this person may switch coding on, while the qa below is told to
    // wait.
    QTest::newRow("pm, coding off") << false << true << false << true << 0 << "terminal" << Layout::handoff << "Implement" << false << Footer::switchOn;
    QTest::newRow("qa, coding off") << false << false << false << true << 0 << "" << Layout::menuOnly << "" << false << Footer::waitForLead;
    // Once coding is on, a missing connection changes neither the layout nor the footer, and the
    // chosen tool doesn't turn it into a handoff.
    QTest::newRow("no repository connection") << true << true << true << false << 0 << "web" << Layout::build << "Vantoly builds it" << true << Footer::none;
    QTest::newRow("developer, coding off, nothing connected") << true << false << false << false << 0 << "" << Layout::menuOnly << "" << false << Footer::connect;
}

void TestCodingRules::control()
{
    QFETCH(bool, build);
    QFETCH(bool, setUp);
    QFETCH(bool, on);
    QFETCH(bool, connected);
    QFETCH(int, session);
    QFETCH(QString, tool);
    // A live session is also a current one, so 2 sets both flags and 1 sets just the second.
    const Control result = CodingRules::control({build, setUp, on, connected, session == 2, session >= 1, tool});
    QTEST(result.layout, "layout");
    QTEST(result.title, "title");
    QTEST(result.opensSheet, "opensSheet");
    QTEST(result.footer, "footer");
    QCOMPARE(result.toolTip, session >= 1 && result.layout == Layout::build ? "Its session is below" : "");
}

void TestCodingRules::sessionsOfAStory()
{
    QList<CodeSession> sessions{session("merged"), session("failed"), session("working")};
    // Moves the working session to another story, which leaves vd31 with a merged and a failed
    // one.
    sessions[2].fileId = "vd32";
    // The merged session is passed over although it comes first in the list. The failed one counts
    // as current but not as live, and once it is closed the story has no current session.
    QCOMPARE(currentSession(sessions, "vd31")->status, "failed");
    QCOMPARE(liveSession(sessions, "vd31"), std::nullopt);
    QCOMPARE(liveSession(sessions, "vd32")->status, "working");
    sessions[1].status = "closed";
    QCOMPARE(currentSession(sessions, "vd31"), std::nullopt);

    QList<CodeSession> held{session("queued"), session("working"), session("asking"), session("pr_open")};
    // Two of the four hold a slot, fewer than the three that CodeSession::isLive accepts (queued,
    // working and asking).
    QCOMPARE(running(held).size(), 2);
    QCOMPARE(dollars(1500), 15);
    // A hundred credits make a dollar and the rest is cut off: 150 gives 1, not 2.
    QCOMPARE(dollars(150), 1);
}

void TestCodingRules::repositories()
{
    const QList<Connector> connectors{
        connector("c1", "github", "pending", "acme/shop, acme/site\nplain words"),
        connector("c2", "gitlab", "connected", "acme/other"),
        connector("c3", "github", "connected", "bad, acme/shop"),
    };
    // The list is split at commas and line breaks, and entries that aren't owner/name are dropped.
    // The pending connector still counts, the GitLab one doesn't, and acme/shop appears twice
    // because duplicates stay.
    QCOMPARE(githubRepos(connectors), (QStringList{"acme/shop", "acme/site", "acme/shop"}));
    QCOMPARE(repoConnectors(connectors).size(), 2);

    const QStringList repos{"acme/shop", "acme/site"};
    QCOMPARE(chosenRepo("{}", "p1", repos), "acme/shop");
    QCOMPARE(chosenRepo(R"({"p1":"acme/site"})", "p1", repos), "acme/site");
    // A saved choice that is no longer on offer falls back to the first repository.
    QCOMPARE(chosenRepo(R"({"p1":"acme/gone"})", "p1", repos), "acme/shop");
    // One value that isn't a string makes the whole saved map unusable, so even the good choice
    // for p1 is ignored.
    QCOMPARE(chosenRepo(R"({"p1":"acme/site","p2":3})", "p1", repos), "acme/shop");
    QCOMPARE(chosenRepo("not json", "p1", {}), std::nullopt);
    QCOMPARE(withRepo(R"({"p2":"x/y"})", "p1", "acme/site"), R"({"p1":"acme/site","p2":"x/y"})");
    // Saved text that isn't a JSON object is replaced by a new one. In the line above, the choice
    // for the other project is kept.
    QCOMPARE(withRepo("[1]", "p1", "acme/site"), R"({"p1":"acme/site"})");

    CodeSettings settings;
    settings.connectorId = "c2";
    QCOMPARE(provider(connectors, settings), "gitlab");
    settings.connectorId = "c1"; // not connected
    QCOMPARE(provider(connectors, settings), std::nullopt);
    QCOMPARE(prWord(std::nullopt), "PR");
    QCOMPARE(prWord("gitlab"), "merge request");
}

// The title comes from the first top-level heading, then from the file name, then from the story
// key. The key and the separators around it are removed on the way, whatever its case.
void TestCodingRules::titles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("heading with the key") << "intro\n# VD-31: Tier editor\n# Other" << "x.story" << "Tier editor";
    QTest::newRow("heading with a dot") << "# vd-31 · Tier editor ·" << QString() << "Tier editor";
    QTest::newRow("sub-heading only") << "## VD-31 Tier" << "vd-31-tier-price-editor.story" << "tier price editor";
    // The first heading is empty once the key is gone. The second heading isn't tried; the file
    // name is next, and "VD-31-notes.md" gives "notes".
    QTest::newRow("heading of the key alone") << "# VD-31\n# Second" << "VD-31-notes.md" << "notes";
    QTest::newRow("nothing at all") << "" << QString() << "VD-31";
    // An .md in the middle of a name isn't an ending, so nothing is cut.
    QTest::newRow("markdown name kept unless at the end") << "" << "Read.md.txt" << "Read.md.txt";
}

void TestCodingRules::titles()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    const std::optional<QString> name = fileName.isNull() ? std::nullopt : std::optional(fileName);
    QTEST(storyTitle(text, name, "VD-31"), "expected");
}

void TestCodingRules::branch_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("words and punctuation") << "Tier editor: bulk-edit, prices!" << "vantoly/VD-31-tier-editor-bulk-edit-prices";
    // Nothing is left for the second part, so the hyphen before it goes too.
    QTest::newRow("only punctuation") << "?!…" << "vantoly/VD-31";
    // Anything but plain letters and digits becomes a hyphen, and the letter isn't replaced by its
    // base: è, û and é each break the word.
    QTest::newRow("accents become hyphens") << "Crème brûlée" << "vantoly/VD-31-cr-me-br-l-e";
    // The three tens, the six letters and their three hyphens make 39 characters. The hyphen
    // before xyz is the 40th, so the cut leaves it at the end and the trim removes it.
    QTest::newRow("cut to 40, then trimmed") << "abcdefghij abcdefghij abcdefghij abcdef xyz"
                                             << "vantoly/VD-31-abcdefghij-abcdefghij-abcdefghij-abcdef";
}

void TestCodingRules::branch()
{
    QFETCH(QString, title);
    QTEST(branchName("VD-31", title), "expected");
}

void TestCodingRules::promptAndAddresses()
{
    QCOMPARE(firstName(std::nullopt), "Someone");
    QCOMPARE(firstName("   "), "Someone");
    QCOMPARE(firstName("  Ana María Ruiz"), "Ana");

    const QString story = QStringLiteral("  # VD-31 · Tier & price #2\n\nA+B for café  \n");
    const QString text = prompt("VD-31", "Vantoly Shop", std::nullopt, story, "VD-31-tier.story");
    QCOMPARE(text, "Implement VD-31 from the Vantoly project \"Vantoly Shop\".\n\n# VD-31 · Tier & price #2\n\nA+B for café"
                   "\n\nFollow this repo's CLAUDE.md and conventions. Work on a branch named after VD-31, cover the "
                   "acceptance criteria with tests, and open a pull request that mentions VD-31. If the story is "
                   "unclear, ask before building.");
    // An empty story still keeps its place: the two line breaks before it and the two after it
    // meet and make four.
    QVERIFY(prompt("VD-31", "Shop", QString("Pricing"), "", "f").startsWith("Implement VD-31 from the Vantoly project \"Shop\" (epic Pricing).\n\n\n\nFollow"));

    const QUrl web = webAddress(QUrl("https://tool.example/code"), "A+B & C #2 café", QString("acme/shop"));
    // A bare plus in a query is often read as a space, & would start a new parameter and # would
    // end the query, so each must be percent-encoded for the prompt to arrive whole.
    QCOMPARE(web.toEncoded(), "https://tool.example/code?prompt=A%2BB%20%26%20C%20%232%20caf%C3%A9&repositories=acme%2Fshop");
    QCOMPARE(webAddress(QUrl("https://tool.example/code"), "x", std::nullopt).toEncoded(), "https://tool.example/code?prompt=x");
    QCOMPARE(terminalAddress(QUrl("tool-cli://open"), QString("acme/shop"), "a+b").toEncoded(), "tool-cli://open?repo=acme%2Fshop&q=a%2Bb");
    QCOMPARE(terminalAddress(QUrl("tool-cli://open"), std::nullopt, "a").toEncoded(), "tool-cli://open?q=a");
    // Without a base address the result is empty, not a lone query.
    QVERIFY(webAddress(QUrl(), "x", std::nullopt).isEmpty());
}

void TestCodingRules::promptCut()
{
    // "é" written as e and a combining accent: two code points, one character.
    const QString accent = QStringLiteral("e\u0301");
    // Exactly at the limit when counted in visible characters but twice as long in code points, so
    // counting code points would cut it by mistake.
    const QString whole = accent.repeated(promptStoryLimit);
    QVERIFY(prompt("K-1", "P", std::nullopt, whole, "k.story").contains(".\n\n" + whole + "\n\nFollow"));
    // One character over the limit: the x goes and the note names the file that has the full
    // story.
    const QString cut = prompt("K-1", "P", std::nullopt, whole + "x", "k.story");
    QVERIFY(cut.contains(".\n\n" + whole + "\n[\u2026cut; the full story is k.story in Vantoly]\n\nFollow"));
    // The kept part is trimmed again before the note.
    const QString spaced = QString(promptStoryLimit - 1, u'a') + "  tail";
    // The limit takes the letters and the first of the two spaces; that space must go so that the
    // note follows the last letter directly.
    QVERIFY(prompt("K-1", "P", std::nullopt, spaced, "k.story").contains(QString(promptStoryLimit - 1, u'a') + "\n[\u2026cut"));
}

// A number of 0 stands for no pull request number and an empty provider for none known. The stop
// title is empty when there is nothing to stop or the viewer may not steer.
void TestCodingRules::panel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("steer");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<Composer>("composer");
    QTest::addColumn<bool>("prBlock");
    QTest::newRow("queued") << "queued" << 0 << "" << true << "Waiting for a slot" << Icon::spinner << "Cancel" << Composer::live << false;
    QTest::newRow("preparing") << "preparing" << 0 << "" << true << "Getting the repo ready" << Icon::spinner << "Stop" << Composer::live << false;
    // The same status reads differently by rights: who may steer gets the answer field and a stop
    // button, while a watcher is told whose answer is awaited and gets neither.
    QTest::newRow("asking, steering") << "asking" << 0 << "" << true << "Needs your answer" << Icon::askingDot << "Stop" << Composer::answer << false;
    QTest::newRow("asking, watching") << "asking" << 0 << "" << false << "Waiting on Ana" << Icon::askingDot << "" << Composer::none << false;
    QTest::newRow("pr_open on GitLab") << "pr_open" << 42 << "gitlab" << true << "Draft merge request #42 is open on GitLab" << Icon::pull << "" << Composer::change << true;
    // Without a number the heading falls back to the plain status label, even though the provider
    // is known.
    QTest::newRow("pr_open, no number") << "pr_open" << 0 << "github" << true << "Draft PR open" << Icon::pull << "" << Composer::change << true;
    QTest::newRow("merged") << "merged" << 0 << "" << true << "Merged" << Icon::merge << "" << Composer::none << true;
    QTest::newRow("merged #7") << "merged" << 7 << "github" << true << "Merged · PR #7" << Icon::merge << "" << Composer::none << true;
    QTest::newRow("closed #7") << "closed" << 7 << "" << true << "PR #7 closed without merging" << Icon::stop << "" << Composer::none << true;
    // The provider's own word replaces PR and takes a capital at the start of the heading. The
    // pull request block shows for someone who can't steer as well.
    QTest::newRow("closed on GitLab") << "closed" << 7 << "gitlab" << false << "Merge request #7 closed without merging" << Icon::stop << "" << Composer::none << true;
    QTest::newRow("closed, no number") << "closed" << 0 << "" << false << "PR closed without merging" << Icon::stop << "" << Composer::none << true;
    QTest::newRow("failed") << "failed" << 0 << "" << true << "Failed" << Icon::warning << "" << Composer::carryOn << false;
    QTest::newRow("stopped") << "stopped" << 0 << "" << true << "Stopped" << Icon::stop << "" << Composer::carryOn << false;
    // An unknown status is treated like a stopped session, with its raw word as the heading.
    QTest::newRow("unknown") << "rebasing" << 0 << "" << true << "rebasing" << Icon::stop << "" << Composer::carryOn << false;
}

void TestCodingRules::panel()
{
    QFETCH(QString, status);
    QFETCH(int, number);
    QFETCH(QString, provider);
    QFETCH(bool, steer);
    const Panel result = CodingRules::panel(session(status, number ? std::optional<qint64>(number) : std::nullopt), steer, "Ana",
                                            provider.isEmpty() ? std::nullopt : std::optional(provider));
    QTEST(result.heading, "heading");
    QTEST(result.icon, "icon");
    QTEST(result.stopTitle, "stop");
    QTEST(result.composer, "composer");
    QTEST(result.prBlock, "prBlock");
}

void TestCodingRules::composers()
{
    CodeSession failed = session("failed");
    // Without an error of its own the session gets a general first sentence. A given error
    // replaces just that sentence, and the promise that the work is kept stays.
    QCOMPARE(CodingRules::panel(failed, true, "Ana", std::nullopt).paragraph,
             "Something went wrong. What it did so far is kept, and Continue picks up from there.");
    failed.error = "No dev box.";
    QCOMPARE(CodingRules::panel(failed, true, "Ana", std::nullopt).paragraph,
             "No dev box. What it did so far is kept, and Continue picks up from there.");
    QCOMPARE(CodingRules::panel(session("stopped"), true, "Ana", std::nullopt).paragraph,
             "Stopped. What it finished is kept on vantoly/VD-31-tier; Continue picks up from there.");
    QCOMPARE(composerText(Composer::live, "VD-31"), (ComposerText{"Tell Vantoly something about VD-31", "Send", "instruction"}));
    QCOMPARE(composerText(Composer::answer, "VD-31"), (ComposerText{"Your answer", "Answer", "answer"}));
    QCOMPARE(composerText(Composer::change, "VD-31").button, "Continue");
}

void TestCodingRules::pageTexts()
{
    QCOMPARE(group(session("asking")), Group::running);
    QCOMPARE(group(session("pr_open")), Group::drafts);
    QCOMPARE(group(session("stopped")), Group::finished);
    QCOMPARE(groupTitle(Group::drafts, std::nullopt), "Draft PRs");
    QCOMPARE(groupTitle(Group::drafts, QString("gitlab")), "Draft merge requests");
    // The row uses the provider's word and the number. With no number, as in the next line, it
    // falls back to the status label.
    QCOMPARE(rowStatus(session("pr_open", 42), QString("gitlab")), "merge request #42");
    QCOMPARE(rowStatus(session("pr_open"), std::nullopt), "Draft PR open");
    QCOMPARE(countsLine(1, 2, std::nullopt), "1 of 2 running · it switches itself off when nothing runs");
    // The state of the dev box is put in the middle of the line. Without a state, as in the line
    // above, that piece and its dot are left out.
    QCOMPARE(countsLine(0, 1, QString("creating")), "0 of 1 running · dev box starting · it switches itself off when nothing runs");
    QCOMPARE(countsLine(0, 1, QString("asleep")), "0 of 1 running · dev box off · it switches itself off when nothing runs");
}

// An address becomes a link if its scheme is http or https and it has a host. "https:pull" has the
// scheme but no host, so it is refused like the script and file addresses.
void TestCodingRules::links_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("link");
    QTest::newRow("https") << "https://git.example/acme/shop/pull/4" << true;
    QTest::newRow("local http") << "http://127.0.0.1:5100/dev/pr/s1" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no host") << "https:pull" << false;
    QTest::newRow("not an address") << "pull request 4" << false;
}

void TestCodingRules::links()
{
    QFETCH(QString, address);
    QTEST(webLink(address).has_value(), "link");
    QCOMPARE(webLink(std::nullopt), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCodingRules)
#include "tst_coding_rules.moc"
