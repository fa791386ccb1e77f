// The role home against the local server and its demo data: the product owner's and
// the stakeholder's Vantoly Shop, Field Notes, the live activity, and comments posted
// and refused. Set VANTOLY_GRABS to a folder to keep pictures of the home.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "core/text/days.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "views/homes/frame/activity_feed.h"
#include "views/homes/frame/comment_thread.h"
#include "views/homes/delivery/delivery_sections.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/homes/frame/pulse.h"
#include "views/homes/frame/pulse_tile_p.h"
#include "views/homes/frame/role_home.h"
#include "views/controls/breaking_label.h"
#include "views/controls/link_button.h"
#include "views/controls/painted_button.h"
#include "views/controls/push_button.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/home_fixture.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QTest>

using TestSupport::await;

// Checks the parts of the role home, alone and together, against a local server that is started
// once. Tests that need a project sign in and open it themselves, as the product owner and the
// stakeholder see different homes. Comments posted by one test stay on the server for the next, so
// the threads count from the number they found. There is no slot that clears the recorded
// navigation between tests, so each test that reads it clears it first.
class TestRoleHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void productOwnerSeesThePulse();
    void stakeholderReadsOnly();
    void newProjectShowsItsPhase();
    void tileThatComesLaterShows();
    void milestoneDays_data();
    void milestoneDays();
    void freshActivityLosesItsHighlightAtTheTick();
    void threadPostsThroughTheStore();
    void refusedPostGivesTheTextBack();
    void threadShowsTheNewestOldestOnTop();
    void failureClearsAtTheNextPost();
    void keptCommentIsMarkedUntilItIsSent();
    void panelHeaderArrangements_data();
    void panelHeaderArrangements();
    void ownerFaces_data();
    void ownerFaces();
    void sidePaddingFollowsTheWidth();
    void severityBadges_data();
    void severityBadges();
    void storyLineOpensItsStory();
    void linkAndButtonFollowThePointer();
    void buttonsKeepTheirMetrics_data();
    void buttonsKeepTheirMetrics();

private:
    //! Signs in as the demo person whose address starts with \a first and loads the account.
    void signInAs(const QString &first);
    //! The loaded store of the demo project \a name for the signed-in person.
    std::unique_ptr<ProjectModel> open(const QString &name, const QString &meName = {});
    // Pictures on either side of 768, the width at which the side padding changes.
    void grab(Homes::RoleHome &home, const QString &name) { m_home.grab(home, name, {760, 1200}, 1400); }

    TestSupport::HomeFixture m_home{TestSupport::HomeFixture::Pictures::loaded};
};

void TestRoleHome::initTestCase()
{
    QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
}

// A failed QVERIFY returns from this helper only. The test that called it is marked as failed but
// runs on.
void TestRoleHome::signInAs(const QString &first)
{
    QVERIFY(m_home.demo().signInAs(first));
}

// A name in meName makes the model act under it instead of the profile's own, which the refused
// post needs. Left empty, the person signed in is used as they are.
std::unique_ptr<ProjectModel> TestRoleHome::open(const QString &name, const QString &meName)
{
    return m_home.demo().open(name, meName);
}

void TestRoleHome::productOwnerSeesThePulse()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    // The recorded calls are shared by all tests and compared as a whole list further down.
    m_home.nav.calls.clear();
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1200, 1000);
    home.show();

    Homes::Pulse *pulse = home.pulse();
    using Kind = Homes::Pulse::Kind;
    // The order counts as well as the kinds: this is how the tiles stand from left to right.
    QCOMPARE(pulse->kinds(), (QList<Kind>{Kind::release, Kind::sprint, Kind::blockers, Kind::risks}));
    // value() gives an empty string where a text is missing, so a tile with too few lines fails
    // the comparison instead of stopping the run. Only the start of the first text is compared,
    // and a failure prints all of them.
    const QStringList release = pulse->tile(Kind::release)->texts();
    QVERIFY2(release.value(0).startsWith(QStringLiteral("Next release \u00b7 ")), qPrintable(release.join(u'|')));
    QCOMPARE(release.value(1), QStringLiteral("1.1"));
    QCOMPARE(release.size(), 3);
    QCOMPARE(pulse->tile(Kind::sprint)->texts().value(0), QStringLiteral("Sprint 4 \u00b7 8 days left"));
    QCOMPARE(pulse->tile(Kind::blockers)->texts(),
             (QStringList{"Open blockers", "1", "VD-33 \u00b7 Waiting for the payment provider."}));
    QCOMPARE(pulse->tile(Kind::risks)->texts(), (QStringList{"High risks", "1", "Payment provider late"}));
    QVERIFY(!pulse->tile(Kind::risks)->hasAction());

    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QVERIFY(pulse->tile(Kind::sprint)->isVisible());
    // 0 is the single row of tiles; the narrow grid at the end of this test is 1.
    QCOMPARE(pulse->arrangement(), 0);
    QVERIFY(pulse->tile(Kind::sprint)->width() >= 130);
    // Three clicks but only two calls: the risks tile has no action, so clicking it must open
    // nothing.
    QTest::mouseClick(pulse->tile(Kind::sprint), Qt::LeftButton);
    QTest::mouseClick(pulse->tile(Kind::blockers), Qt::LeftButton);
    QTest::mouseClick(pulse->tile(Kind::risks), Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, (QStringList{"show board", "open vd33"}));

    QCOMPARE(home.lenses(), QList<Role>{Role::po});
    QVERIFY(!home.showsReadOnlyTag());
    QVERIFY(home.activity());
    QVERIFY(!home.activity()->rows().isEmpty());
    QVERIFY(home.findChild<Homes::Delivery::Sections *>());

    // A story turning blocked reaches the tile in the next turn, on the same tile; a tile
    // whose words stay keeps its lines.
    Homes::PulseTile *blockers = pulse->tile(Kind::blockers);
    // A tile's direct children are its lines. Comparing the lists of pointers shows whether they
    // were kept or made again, which equal words could not.
    const auto lines = [&](Kind kind) {
        return pulse->tile(kind)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    };
    const QList<QWidget *> riskLines = lines(Kind::risks);
    // VD-31 joins VD-33, which was blocked from the start, so the count goes from 1 to 2.
    model->changeFiles({QStringLiteral("vd31")}, [](ProjectModel::Files &files) {
        files[QStringLiteral("vd31")].story->status = QStringLiteral("blocked");
    });
    QTRY_COMPARE(blockers->texts().value(1), QStringLiteral("2"));
    // The tile itself is kept and only its words change, so the pointer taken before the change
    // still holds.
    QCOMPARE(pulse->tile(Kind::blockers), blockers);
    QCOMPARE(lines(Kind::risks), riskLines);

    // Narrow, the four tiles stand in a grid.
    home.resize(560, 1000);
    QTRY_COMPARE(pulse->arrangement(), 1);
    grab(home, QStringLiteral("product-owner"));
}

// The same project as the product owner's, seen by another role: the tag is there and the activity
// feed is not built at all, so activity() is null.
void TestRoleHome::stakeholderReadsOnly()
{
    signInAs(QStringLiteral("clara"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1200, 900);
    QVERIFY(home.showsReadOnlyTag());
    QVERIFY(!home.activity());
    QCOMPARE(home.lenses(), QList<Role>{Role::stakeholder});
    grab(home, QStringLiteral("stakeholder"));
}

void TestRoleHome::newProjectShowsItsPhase()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Field Notes"));
    QVERIFY(model);
    Homes::RoleHome home(m_home.context(*model));
    Homes::Pulse *pulse = home.pulse();
    // With no sprint, this project shows its phase, and the tile has nothing to open.
    QVERIFY(pulse->kinds().contains(Homes::Pulse::Kind::phase));
    const QStringList phase = pulse->tile(Homes::Pulse::Kind::phase)->texts();
    QCOMPARE(phase.value(0), QStringLiteral("Phase \u00b7 no sprint yet"));
    QVERIFY(!pulse->tile(Homes::Pulse::Kind::phase)->hasAction());
    // Idea is under way: its capsule at half strength, the five after it plain.
    const auto *strip = pulse->tile(Homes::Pulse::Kind::phase)->findChild<Homes::PhaseStrip *>();
    using Fill = Homes::PhaseStrip::Fill;
    QCOMPARE(strip->fills(), (QList<Fill>{Fill::current, Fill::ahead, Fill::ahead, Fill::ahead, Fill::ahead, Fill::ahead}));
    // With nothing planned the milestone tile still stands and its third line says what to do.
    // Once a milestone is set, as in milestoneDays, that line counts the days.
    QCOMPARE(pulse->tile(Homes::Pulse::Kind::milestone)->texts(),
             (QStringList{"Next milestone", "Nothing planned", "Add one when the PRD is approved"}));
    grab(home, QStringLiteral("field-notes"));
}

void TestRoleHome::tileThatComesLaterShows()
{
    // A release planned while the home shows brings its tile in at once.
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Field Notes"));
    QVERIFY(model);
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1200, 1000);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    Homes::Pulse *pulse = home.pulse();
    // Proves that the tile is missing at first; without this, the checks below would pass for a
    // tile that was there all along.
    QVERIFY(!pulse->kinds().contains(Homes::Pulse::Kind::release));
    // Replaces the project's whole list of releases with this one and leaves its other facts as
    // they are.
    model->changeFacts([](QJsonObject &facts) {
        facts.insert(QStringLiteral("releases"),
                     QJsonArray{QJsonObject{{"name", "1.0"}, {"date", "2027-03-01"}, {"state", "planned"}}});
    });
    // tile() gives null until the kind is shown, so the pointer is taken only after this wait.
    QTRY_VERIFY(pulse->tile(Homes::Pulse::Kind::release));
    Homes::PulseTile *release = pulse->tile(Homes::Pulse::Kind::release);
    // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
    // shown itself. So it is not enough for the tile to exist: it must be visible and have a size.
    QTRY_VERIFY(release->isVisible());
    QVERIFY(release->width() > 0 && release->height() > 0);
    QCOMPARE(release->texts().value(1), QStringLiteral("1.0"));
}

// Days still to come read "in", days past read "late", and today counts as "in 0 days". The rows
// for 1 and -1 check the singular on both sides of today.
void TestRoleHome::milestoneDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("line");
    QTest::newRow("in 3 days") << 3 << "Beta \u00b7 in 3 days";
    QTest::newRow("tomorrow") << 1 << "Beta \u00b7 in 1 day";
    QTest::newRow("today") << 0 << "Beta \u00b7 in 0 days";
    QTest::newRow("yesterday") << -1 << "Beta \u00b7 1 day late";
    QTest::newRow("a week ago") << -7 << "Beta \u00b7 7 days late";
}

// Field Notes has no release, so its first tile is the milestone's.
void TestRoleHome::milestoneDays()
{
    QFETCH(int, days);
    QFETCH(QString, line);
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Field Notes"));
    // Read once and used both for the clock and for the date, so midnight passing during the test
    // can't shift the count. With now on 10 March and -7 days, the milestone falls on 3 March and
    // the line reads "7 days late".
    const QDateTime now = QDateTime::currentDateTime();
    Homes::Context home = m_home.context(*model);
    home.now = [now] { return now; };
    // The pulse alone is enough here; no home is built around it.
    Homes::Pulse pulse(home);
    model->changeFacts([&](QJsonObject &facts) {
        facts.insert(QStringLiteral("nextMilestone"),
                     QJsonObject{{"title", "Private beta"}, {"date", Days::add(Days::iso(now), days)}, {"label", "Beta"}});
    });
    // The third line carries the label and the days, the second the milestone's title.
    QTRY_COMPARE(pulse.tile(Homes::Pulse::Kind::milestone)->texts().value(2), line);
    QCOMPARE(pulse.tile(Homes::Pulse::Kind::milestone)->texts().value(1), QStringLiteral("Private beta"));
}

void TestRoleHome::freshActivityLosesItsHighlightAtTheTick()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    // Not const, and caught by reference below: the test moves this clock forward by hand. It is
    // declared before the feeds, so it is still there as long as they can ask for the time.
    QDateTime now = QDateTime::currentDateTime();
    Homes::Context home = m_home.context(*model);
    home.now = [&now] { return now; };
    // Three feeds over one model: the first lists everybody's lines, the second only those of
    // Vantoly, and the third may show none, so it stands empty although the project has activity.
    Homes::ActivityFeed feed(home, 10, false);
    Homes::ActivityFeed agentOnly(home, 10, true);
    Homes::ActivityFeed none(home, 0, false);
    QVERIFY(none.isEmptyShown());
    // A line from another member, merged as the realtime channel merges it.
    const Activity line{QStringLiteral("a-new"), QStringLiteral("Omar"), QStringLiteral("moved VD-31"),
                        double(now.addSecs(-59).toMSecsSinceEpoch()), QStringLiteral("vd31")};
    Hosted::PostgresChange change;
    // The change names the table and the collection and carries the line as data, built by hand so
    // that no second client is needed.
    change.table = QStringLiteral("project_records");
    change.record = QJsonObject{{"collection", "activity"}, {"id", line.id},
                                {"data", QJsonObject{{"id", line.id}, {"who", line.who}, {"text", line.text},
                                                     {"at", line.at}, {"fileId", *line.fileId}}}};
    model->onRecord(change);
    QTRY_COMPARE(feed.rows().value(0)->line().id, line.id);
    Homes::ActivityRow *row = feed.rows().first();
    // The line is 59 seconds old by the test's clock, just under a minute, so it still counts as
    // fresh and its age reads "now".
    QVERIFY(row->isFresh());
    QCOMPARE(row->age(), QStringLiteral("now"));
    // Omar's line went into the first feed; the one for the agent still starts with a line of
    // Vantoly's.
    QVERIFY(agentOnly.rows().first()->line().who == QStringLiteral("Vantoly"));
    QCOMPARE(feed.ticker().interval(), 60 * 1000);
    QVERIFY(feed.ticker().isActive());
    // The line is now 59 + 60 = 119 seconds old, which is one whole minute and reads "1m".
    now = now.addSecs(60);
    // The tick comes after a millisecond instead of a minute. The age comes from the clock above
    // and not from the number of ticks, so this speeds up the test without changing the result.
    feed.ticker().setInterval(1);
    QTRY_VERIFY(!row->isFresh());
    // The tick refreshes the row in place, so the pointer taken before it is still the first row.
    QCOMPARE(feed.rows().first(), row);
    QCOMPARE(row->age(), QStringLiteral("1m"));
    m_home.nav.calls.clear();
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, QStringList{"open vd31"});
    QCOMPARE(row->cursor().shape(), Qt::PointingHandCursor);
    // A line that opens nothing shows the ordinary pointer.
    Activity unlinked = line;
    // Without a file id the row has nowhere to lead, so it is disabled as well as losing the
    // pointing hand.
    unlinked.fileId.reset();
    row->setLine(unlinked, std::nullopt, false, row->age());
    QVERIFY(!row->isEnabled());
    QCOMPARE(row->cursor().shape(), Qt::ArrowCursor);
}

void TestRoleHome::threadPostsThroughTheStore()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    // Lists the comments on "ux" and posts to "ux", with at most 8 rows. The count below can grow
    // by one only while fewer than 8 comments are there.
    Homes::CommentThread thread(home, QStringList{QStringLiteral("ux")}, QStringLiteral("ux"), QStringLiteral("Reply"), 8);
    const qsizetype before = thread.rows().size();
    QVERIFY(thread.composer());
    QVERIFY(!thread.sendButton()->isEnabled());
    // Spaces and line breaks alone don't count as a comment, so the button stays disabled.
    thread.composer()->setPlainText(QStringLiteral("  \n "));
    QVERIFY(!thread.sendButton()->isEnabled());
    thread.composer()->setPlainText(QStringLiteral("  Looks right to me.\n"));
    QVERIFY(thread.sendButton()->isEnabled());
    await(thread.send());
    QVERIFY(thread.composer()->toPlainText().isEmpty());
    // The new row follows the model a little after the send has finished, so it is waited for,
    // while the composer is empty at once.
    QTRY_COMPARE(thread.rows().size(), before + 1);
    Homes::CommentRow *mine = thread.rows().last();
    // The blanks and the line break around the text are gone; only what lies between them was
    // posted.
    QCOMPARE(mine->comment().text, QStringLiteral("Looks right to me."));
    QCOMPARE(mine->body()->token(), Color::Token::ink);
    QVERIFY(thread.failure().isEmpty());
    // Its lines stand 3 apart, beyond the font's own spacing.
    ElidingLabel plain(mine->body()->text());
    // A label with the same words and font but no added spacing, to measure the comment's body
    // against.
    plain.setFont(mine->body()->font());
    plain.setWrapping();
    // At 2000 wide the text is a single line with no gap to widen, so both heights agree.
    QCOMPARE(mine->body()->heightForWidth(2000), plain.heightForWidth(2000));
    QTextLayout lines;
    breakLines(lines, plain.text(), plain.font(), Qt::AlignLeft, 60);
    // Guards the next check: with a single line the added spacing would be 3 * 0, and the
    // comparison would show nothing.
    QVERIFY(lines.lineCount() > 1);
    // The extra goes between lines and not after the last one: four lines have three gaps and
    // stand 9 higher than plain text.
    QCOMPARE(mine->body()->heightForWidth(60), plain.heightForWidth(60) + 3 * (lines.lineCount() - 1));
}

void TestRoleHome::refusedPostGivesTheTextBack()
{
    signInAs(QStringLiteral("maya"));
    // The server takes comments only under the author's own profile name.
    const auto model = open(QStringLiteral("Vantoly Shop"), QStringLiteral("Someone Else"));
    // Opened under a name that isn't the signed-in person's, so the server turns the comment down.
    // It is a refusal and not a lost connection, which is why the text comes back instead of being
    // kept to send later.
    const Homes::Context home = m_home.context(*model);
    Homes::CommentThread thread(home, std::nullopt, std::nullopt, QStringLiteral("Comment"), 8);
    const QList<Homes::CommentRow *> before = thread.rows();
    thread.composer()->setPlainText(QStringLiteral("Ship it"));
    await(thread.send());
    QVERIFY2(thread.failure().startsWith(QStringLiteral("Your comment wasn't saved: ")), qPrintable(thread.failure()));
    QCOMPARE(thread.composer()->toPlainText(), QStringLiteral("Ship it"));
    // Lets any pending change to the rows happen first, so that the comparison sees the final
    // list.
    QCoreApplication::processEvents();
    // The very same row widgets as before, so the refused comment left nothing behind.
    QCOMPARE(thread.rows(), before);

    // Typed again while the post was out: the new text stays.
    thread.composer()->setPlainText(QStringLiteral("Ship it"));
    auto post = thread.send();
    // Typed while the refused post is still out. Giving back the old text must not overwrite it,
    // so the composer has to hold "Wait" at the end.
    thread.composer()->setPlainText(QStringLiteral("Wait"));
    await(std::move(post));
    QCOMPARE(thread.composer()->toPlainText(), QStringLiteral("Wait"));
}

void TestRoleHome::keptCommentIsMarkedUntilItIsSent()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    // Room for 50 rows, so older comments on the server don't push out the ones this test looks
    // at.
    Homes::CommentThread thread(home, std::nullopt, std::nullopt, QStringLiteral("Comment"), 50);
    // A comment that reaches the server at once is never marked.
    thread.composer()->setPlainText(QStringLiteral("Sent at once"));
    await(thread.send());
    QTRY_COMPARE(thread.rows().last()->comment().text, QStringLiteral("Sent at once"));
    // Collects the words of the rows that show the mark, so one comparison proves both that the
    // kept comment has it and that no other does.
    const auto marked = [&thread] {
        QStringList texts;
        for (const Homes::CommentRow *row : thread.rows()) {
            if (row->isUnsentShown())
                texts.append(row->comment().text);
        }
        return texts;
    };
    QCOMPARE(marked(), QStringList());

    // From here the server is out of reach. The model and the thread were made before, as opening
    // the project needs it.
    m_home.demo().server().stop();
    thread.composer()->setPlainText(QStringLiteral("Kept for later"));
    await(thread.send());
    // The sentence for a comment that was kept, not the one for a refused comment.
    QCOMPARE(thread.failure(), Outbox::Kept().message());
    // Listed, and marked as not on the server yet; the stored ones are not.
    QTRY_COMPARE(thread.rows().last()->comment().text, QStringLiteral("Kept for later"));
    // The list holds one entry only, so the comment sent before the server stopped is still
    // unmarked.
    QTRY_COMPARE(marked(), QStringList{QStringLiteral("Kept for later")});

    // The server back, the kept comment goes out with no new post: its line and its mark go with it.
    m_home.demo().server().restart();
    // Sends what is waiting without going through the thread, which must then notice by itself and
    // drop both the sentence and the mark.
    await(ProjectEdits::of(*model).outbox().flush());
    QVERIFY(ProjectEdits::of(*model).outbox().pending().isEmpty());
    QTRY_VERIFY(thread.failure().isEmpty());
    // The comment stays the last row after it was sent: only its mark goes, the line does not.
    QCOMPARE(thread.rows().last()->comment().text, QStringLiteral("Kept for later"));
    QCOMPARE(marked(), QStringList());
}

void TestRoleHome::failureClearsAtTheNextPost()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    Homes::CommentThread thread(home, std::nullopt, std::nullopt, QStringLiteral("Comment"), 50);
    // Comments from other tests may already be there, so the rows are counted from here.
    const qsizetype before = thread.rows().size();
    // Out of reach, the comment is kept and stays listed, the line says so and the composer is free.
    m_home.demo().server().stop();
    thread.composer()->setPlainText(QStringLiteral("Out of reach"));
    await(thread.send());
    QCOMPARE(thread.failure(), Outbox::Kept().message());
    // Unlike a refused comment, a kept one is not given back: it waits in the outbox, so the
    // composer is free for the next.
    QVERIFY(thread.composer()->toPlainText().isEmpty());
    QTRY_COMPARE(thread.rows().size(), before + 1);
    QCOMPARE(thread.rows().last()->comment().text, QStringLiteral("Out of reach"));
    QVERIFY(!ProjectEdits::of(*model).outbox().pending().isEmpty());

    // The next post that goes through takes the kept one along first and clears the line.
    m_home.demo().server().restart();
    thread.composer()->setPlainText(QStringLiteral("Back again"));
    await(thread.send());
    QVERIFY(thread.failure().isEmpty());
    // Empty after a single send, so the comment that was waiting went out along with the new one.
    QVERIFY(ProjectEdits::of(*model).outbox().pending().isEmpty());
    QTRY_COMPARE(thread.rows().size(), before + 2);
    // Rows count from 0, so the index "before" is the first new row. With 3 rows at the start, the
    // kept comment is at 3 and the later one at 4, in the order they were written.
    QCOMPARE(thread.rows().at(before)->comment().text, QStringLiteral("Out of reach"));
    QCOMPARE(thread.rows().last()->comment().text, QStringLiteral("Back again"));
}

void TestRoleHome::threadShowsTheNewestOldestOnTop()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    QStringList ids;
    // Nine comments, one more than the thread below has room for. Their times are 1 to 9, so their
    // order is certain.
    for (int i = 1; i <= 9; ++i) {
        const QString id = QStringLiteral("c-t%1").arg(i);
        ids.append(id);
        const NoteComment comment{id, QStringLiteral("fig-x"), QStringLiteral("Omar"), QStringLiteral("Developer"),
                                  QStringLiteral("Note %1").arg(i), double(i)};
        // Puts the comments straight into the model's records under their ids; nothing here goes
        // through the composer.
        model->changeRecords(QStringLiteral("comment"), {id},
                             [&](QHash<QString, QJsonValue> &rows) { rows.insert(id, comment.toJson()); });
    }
    Homes::CommentThread thread(home, QStringList{QStringLiteral("fig-x")}, std::nullopt, QStringLiteral("Comment"), 8);
    QStringList shown;
    for (const Homes::CommentRow *row : thread.rows())
        shown.append(row->comment().id);
    // With room for 8 of the 9, the oldest, c-t1, is left out and c-t2 to c-t9 stand in order.
    QCOMPARE(shown, ids.mid(1));
    // A new one pushes the oldest out.
    const NoteComment newest{QStringLiteral("c-t10"), QStringLiteral("fig-x"), QStringLiteral("Omar"), {}, QStringLiteral("Last"), 10};
    // The row of c-t9, at index 7, the last one for now.
    Homes::CommentRow *kept = thread.rows().last();
    model->changeRecords(QStringLiteral("comment"), {newest.id},
                         [&](QHash<QString, QJsonValue> &rows) { rows.insert(newest.id, newest.toJson()); });
    QTRY_COMPARE(thread.rows().last()->comment().id, newest.id);
    // c-t10 came in at the bottom and c-t2 went from the top, so the thread now runs from c-t3 to
    // c-t10.
    QCOMPARE(thread.rows().first()->comment().id, QStringLiteral("c-t3"));
    // c-t9 moved up from index 7 to 6 and is still the same widget, so the thread kept its row and
    // did not build the list anew.
    QCOMPARE(thread.rows().at(6), kept);

    // An empty list means no targets and so no comments. It differs from std::nullopt, with which
    // the tests above do see the comments they post.
    Homes::CommentThread none(home, QStringList{}, std::nullopt, QStringLiteral("Comment"), 8);
    QVERIFY(none.isEmptyShown());
}

// One width for each of the three headers, in the order in which room runs out: first the hint
// moves, then the control.
void TestRoleHome::panelHeaderArrangements_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("arrangement");
    QTest::newRow("wide: one row") << 900 << 0;
    QTest::newRow("hint no longer fits: under the row") << 300 << 1;
    QTest::newRow("title and control no longer fit: stacked") << 150 << 2;
}

void TestRoleHome::panelHeaderArrangements()
{
    QFETCH(int, width);
    QFETCH(int, arrangement);
    auto *action = new QWidget;
    // A control of fixed size, so that when the header breaks depends on the width and the words
    // and not on a button's looks.
    action->setFixedSize(80, 28);
    Homes::Panel panel(m_home.theme(), QStringLiteral("Activity"), QStringLiteral("people and Vantoly agents, live"), action,
                       new QWidget);
    // heightForWidth() is -1 for a widget whose height doesn't depend on its width; a height of
    // 200 is used then.
    panel.resize(width, panel.heightForWidth(width) > 0 ? panel.heightForWidth(width) : 200);
    panel.show();
    QTRY_COMPARE(panel.headerArrangement(), arrangement);
}

// Initials come from the first two words of the owner as written, so "MAYA" gives "M" although it
// is found to be Maya Lindqvist. A member is found by first or full name, whatever the case.
// Blanks alone give no initials and no member.
void TestRoleHome::ownerFaces_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<bool>("member");
    QTest::newRow("three words") << "ada byron lovelace" << "AB" << false;
    QTest::newRow("one word") << "zed" << "Z" << false;
    QTest::newRow("spaces only") << "   " << "" << false;
    QTest::newRow("first name of a member, any case") << "MAYA" << "M" << true;
    QTest::newRow("full name of a member") << "maya lindqvist" << "ML" << true;
}

void TestRoleHome::ownerFaces()
{
    QFETCH(QString, owner);
    QFETCH(QString, initials);
    QFETCH(bool, member);
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    Homes::OwnerFace face(home, owner, 20);
    QCOMPARE(Homes::OwnerFace::initialsOf(owner), initials);
    QCOMPARE(face.person().has_value(), member);
    // For a member the tooltip has the full name, even when the owner was written as "MAYA".
    // Anyone else is shown as they were written, since there is no profile to take a name from.
    if (member)
        QCOMPARE(face.toolTip().contains(QStringLiteral("Maya Lindqvist")), true);
    else
        QVERIFY(face.toolTip().contains(owner));
    // No owner at all is a case of its own, unlike a name that matches nobody.
    Homes::OwnerFace nobody(home, {}, 20);
    QCOMPARE(nobody.toolTip(), QStringLiteral("Nobody yet"));
}

void TestRoleHome::sidePaddingFollowsTheWidth()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    Homes::RoleHome home(m_home.context(*model));
    // One pixel apart: 767 is the last width with the narrow padding and 768 the first with the
    // wide one.
    for (const auto &[width, padding] : {std::pair{767, 20}, std::pair{768, 32}}) {
        home.resize(width, 600);
        home.show();
        // Lets the resize reach the layout before the padding is read.
        QCoreApplication::processEvents();
        QCOMPARE(home.sidePadding(), padding);
    }
}

// The tone goes by the exact lower-case word, so "High" gets the same label as "high" but stays
// muted, as does any word without a tone of its own. The label only capitalises the first letter.
// In the last row that letter is an e followed by a combining accent, and the accent must stay
// with it.
void TestRoleHome::severityBadges_data()
{
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Color::Token>("tone");
    QTest::newRow("high") << "high" << "High" << Color::Token::stRed;
    QTest::newRow("medium") << "medium" << "Medium" << Color::Token::stAmber;
    QTest::newRow("low") << "low" << "Low" << Color::Token::muted;
    QTest::newRow("a capital H is not high") << "High" << "High" << Color::Token::muted;
    QTest::newRow("critical") << "critical" << "Critical" << Color::Token::muted;
    QTest::newRow("empty") << "" << "" << Color::Token::muted;
    QTest::newRow("a cluster stays whole") << "e\u0301levated" << "E\u0301levated" << Color::Token::muted;
}

void TestRoleHome::severityBadges()
{
    QFETCH(QString, severity);
    QFETCH(QString, label);
    QFETCH(Color::Token, tone);
    Homes::SeverityBadge badge(m_home.theme(), severity);
    QCOMPARE(badge.label(), label);
    QCOMPARE(badge.tone(), tone);
    // The height is the same for every label, even the empty one, so badges line up whatever they
    // say.
    QCOMPARE(badge.height(), 19);
}

void TestRoleHome::storyLineOpensItsStory()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    const Homes::Context home = m_home.context(*model);
    // Only the id, the file name and, below, the key are filled in. With no title to show, the
    // line falls back to the file name.
    StoryRow row{QStringLiteral("vd33"), QStringLiteral("VD-33-tier-editor.story"), {}, {}};
    row.meta.key = QStringLiteral("VD-33");
    Homes::StoryLink line(home, row, false, nullptr);
    QCOMPARE(line.titleText()->text(), QStringLiteral("VD-33-tier-editor.story"));
    QVERIFY(!line.titleText()->wordWrap());
    line.resize(400, 32);
    m_home.nav.calls.clear();
    // Clicked 10 from the right edge, at half height: the whole line opens the story, not just its
    // words. The id is what gets opened, not the key.
    QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(390, 16));
    QCOMPARE(m_home.nav.calls, QStringList{"open vd33"});
}

void TestRoleHome::linkAndButtonFollowThePointer()
{
    const Homes::HomeStyles &looks = m_home.theme().area<Homes::HomeStyles>();
    const Tokens &colors = m_home.theme().styles().colors;
    LinkButton link(looks.link, QStringLiteral("Open the roadmap"));
    PushButton button(looks.secondary, QStringLiteral("Assign"));
    // The button is never shown, so no layout gives it a size. It takes its own hint before it is
    // painted for the pixel below.
    button.resize(button.sizeHint());
    // Reads one pixel at x 4, half way down. The secondary look has 10 of padding on each side, so
    // this lies before the title and shows the fill alone.
    const auto fill = [&button] { return button.grab().toImage().pixelColor(4, button.height() / 2); };
    QCOMPARE(link.color(), colors[Color::Token::text2]);
    QCOMPARE(fill(), colors[Color::Token::bg]);
    // The enter events are sent by hand, so the result doesn't depend on where the real pointer is
    // or on a window being open.
    for (QWidget *widget : std::initializer_list<QWidget *>{&link, &button}) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &enter);
    }
    QCOMPARE(link.color(), colors[Color::Token::ink]);
    QCOMPARE(fill(), colors[Color::Token::hover]);
    QEvent leave(QEvent::Leave);
    // Sent to the link alone, so only its colour is expected to return.
    QCoreApplication::sendEvent(&link, &leave);
    QCOMPARE(link.color(), colors[Color::Token::text2]);
}

void TestRoleHome::buttonsKeepTheirMetrics_data()
{
    // Each look of the homes' buttons: its width beyond the title's, with or without a
    // symbol before or after it, and its height.
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("height");
    // An empty name means no symbol, and the button then keeps no room for one.
    const QString none;
    const QString sparkles = QStringLiteral("sparkles");
    QTest::newRow("secondary") << "secondary" << none << none << 2 * 10 << 28;
    // The sums follow the button's parts: 10 of padding on each side, a symbol of 11 and a gap of
    // 4 make 35 beyond the title. With the symbol after the title the same parts stand in the
    // other order and the sum is the same.
    QTest::newRow("secondary, symbol before") << "secondaryIcon" << "checkmark" << none << 2 * 10 + 11 + 4 << 28;
    QTest::newRow("secondary, symbol after") << "secondaryIcon" << none << "arrow.right" << 2 * 10 + 4 + 11 << 28;
    // Here the symbol is 14 and the gap 5, so the button is 10 + 14 + 5 + 10 = 39 wider than its
    // title.
    QTest::newRow("drafting") << "draft" << sparkles << none << 10 + 14 + 5 + 10 << 28;
    QTest::newRow("shaping") << "shape" << sparkles << none << 2 * 10 + 12 + 6 << 28;
    QTest::newRow("shaping, tall") << "shapeTall" << sparkles << none << 2 * 12 + 12 + 6 << 32;
    QTest::newRow("verify outline") << "verifyOutline" << "ladybug" << none << 2 * 10 + 11 + 5 << 28;
    QTest::newRow("verify primary") << "verifyPrimary" << "checkmark" << none << 2 * 12 + 11 + 5 << 28;
    QTest::newRow("verify primary, no symbol") << "verifyPrimary" << none << none << 2 * 12 << 28;
    QTest::newRow("verify ghost") << "verifyGhost" << none << none << 2 * 10 << 28;
    QTest::newRow("chat") << "chat" << "message" << none << 12 + 12 + 5 + 12 << 28;
    QTest::newRow("plan") << "plan" << sparkles << none << 2 * 12 + 12 + 6 << 32;
    QTest::newRow("ship") << "ship" << "shippingbox" << none << 2 * 10 + 11 + 4 << 24;
}

void TestRoleHome::buttonsKeepTheirMetrics()
{
    QFETCH(QString, look);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, extra);
    QFETCH(int, height);
    const Homes::HomeStyles &s = m_home.theme().area<Homes::HomeStyles>();
    // The data rows name a look by a string, and this table leads from it to the style. A new row
    // needs its look here too: value() gives null for an unknown name, and the pointer is
    // dereferenced right after.
    const QHash<QString, const PushButtonStyle *> looks{
        {"secondary", &s.secondary}, {"secondaryIcon", &s.secondaryIcon}, {"draft", &s.draft},
        {"shape", &s.shape}, {"shapeTall", &s.shapeTall}, {"verifyOutline", &s.verifyOutline},
        {"verifyPrimary", &s.verifyPrimary}, {"verifyGhost", &s.verifyGhost}, {"chat", &s.chat},
        {"plan", &s.plan}, {"ship", &s.ship}};
    PushButton button(*looks.value(look), QStringLiteral("Shape it"));
    button.setSymbol(before);
    button.setTrailingSymbol(after);
    // The title is measured in the button's own font, so the expected width holds whichever font
    // the platform provides. With a title of 50, the drafting button must be 89 by 28.
    const int title = button.fontMetrics().horizontalAdvance(button.text());
    QCOMPARE(button.sizeHint(), QSize(title + extra, height));
    // Busy, a spinner takes the place of the symbol before the title and the size holds.
    button.setBusy(true);
    // Only the drafting look is checked while busy, so this test says nothing about the busy size
    // of the others.
    if (!before.isEmpty() && look == QLatin1String("draft"))
        QCOMPARE(button.sizeHint(), QSize(title + extra, height));
}

QTEST_MAIN(TestRoleHome)
#include "tst_role_home.moc"
