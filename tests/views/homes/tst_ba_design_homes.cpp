// The business analyst's and the designer's homes against the local server and its
// demo data. Set VANTOLY_GRABS to a folder to keep pictures of both homes.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/homes/analyst/missing_criteria.h"
#include "views/homes/analyst/open_questions.h"
#include "views/homes/analyst/requirements_map.h"
#include "views/homes/analyst/analyst_sections.h"
#include "views/homes/frame/comment_thread.h"
#include "views/homes/designer/files_panel.h"
#include "views/homes/designer/needs_panel.h"
#include "views/homes/designer/ux_card.h"
#include "views/homes/designer/designer_sections.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/home_fixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using TestSupport::await;

namespace {

// Walks the panel's rows in order and gives back the first whose story key matches, or null when
// none does. Tests either check the result or first compare the full list of keys, so that a
// missing row fails there rather than on a null pointer.
Homes::Analyst::CriteriaRow *rowOf(Homes::Analyst::MissingCriteria *panel, const QString &key)
{
    for (Homes::Analyst::CriteriaRow *row : panel->rows()) {
        if (row->entry().row.meta.key == key)
            return row;
    }
    return nullptr;
}

} // namespace

// The tint column of the icon table holds this type, and addColumn and QFETCH go through Qt's
// meta-type system to store and read it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Color::Token)

class TestBaDesignHomes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs these slots in the order declared here, with this one once before the rest. A
    // slot ending in _data isn't a test itself: it fills the table for the slot of the same name
    // without the suffix.
    void initTestCase();
    void analystSeesTheMap();
    void mapIsATableFrom620();
    void draftCriteriaOpensTheStoryAfterTheWait();
    void draftingKeepsItsFailureAndOutlivesItsPanel();
    void askOpensTheFileThenTheChat();
    void designerSeesTheSampleNeedOnlyWhilePending();
    void galleryShowsThePictureAndTheSketch();
    void feedbackGoesToADesignFile();
    void designIcons_data();
    void designIcons();

private:
    void signInAs(const QString &first);
    // The caller owns the model. Each test declares it before the context and the views built on
    // it, so that locals, destroyed in reverse order, take the views down first. The result is
    // checked for null before use.
    std::unique_ptr<ProjectModel> open(const QString &name);
    void grab(QWidget &home, const QString &name) { m_home.grab(home, name, {700, 1200}, 2000); }

    // One fixture serves the whole class, so its server and the recorded navigation calls carry
    // over from test to test. A test that compares nav.calls clears the list first, or it would
    // see the calls of an earlier one.
    TestSupport::HomeFixture m_home;
};

void TestBaDesignHomes::initTestCase()
{
    // If this check fails, QTest skips the test functions, so none of them runs without a server.
    QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
}

void TestBaDesignHomes::signInAs(const QString &first)
{
    QVERIFY(m_home.demo().signInAs(first));
}

std::unique_ptr<ProjectModel> TestBaDesignHomes::open(const QString &name)
{
    return m_home.demo().open(name);
}

void TestBaDesignHomes::analystSeesTheMap()
{
    signInAs(QStringLiteral("ines"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1200, 2000);
    // The signed-in person decides which sections the home builds: ines gets the analyst's, while
    // theo gets the designer's in a later test. They are there as soon as the home is constructed,
    // so no wait is needed.
    auto *sections = home.findChild<Homes::Analyst::Sections *>();
    QVERIFY(sections);

    Homes::Analyst::RequirementsMapView *map = sections->map();
    QVERIFY(map->panel());
    QCOMPARE(map->panel()->hint(), QStringLiteral("prd.md v1 \u00b7 v2 draft adds 1"));
    QVERIFY(map->findChild<Homes::Analyst::RequirementText *>());
    QStringList texts;
    for (const Homes::Analyst::RequirementText *text : map->findChildren<Homes::Analyst::RequirementText *>())
        texts.append(text->shownText());
    // The shown text is the requirement, two spaces, then the tag with the change request it came
    // from. On failure the joined list is printed, since a bare contains() would say nothing about
    // what was there.
    QVERIFY2(texts.contains(QStringLiteral("Gift cards  draft \u00b7 CR-14")), qPrintable(texts.join(u'|')));

    // The untraced keys open their stories, handled here rather than by the system.
    QLabel *untraced = map->untracedLine();
    QVERIFY(untraced);
    // QLabel emits linkActivated only while it doesn't open links itself, so the signal sent below
    // stands for a real click only if this is off.
    QVERIFY(!untraced->openExternalLinks());
    QVERIFY(untraced->text().contains(QLatin1String("vantoly-story:vd38")));
    QVERIFY(!untraced->text().contains(QLatin1String("BUG-1")));
    // The part after the colon is the story's id: vantoly-story:vd38 must reach the navigation as
    // "open vd38".
    Q_EMIT untraced->linkActivated(QStringLiteral("vantoly-story:vd38"));
    QCOMPARE(m_home.nav.calls, QStringList{"open vd38"});

    Homes::Analyst::MissingCriteria *missing = sections->missingCriteria();
    QStringList keys;
    for (Homes::Analyst::CriteriaRow *row : missing->rows())
        keys.append(row->entry().row.meta.key);
    // The comparison covers the order too: VD-36 comes before VD-31, so the rows aren't sorted by
    // key.
    QCOMPARE(keys, (QStringList{"VD-36", "VD-31", "VD-37"}));
    QVERIFY(rowOf(missing, "VD-36")->sparkButton());
    QCOMPARE(rowOf(missing, "VD-37")->sparkButton()->text(), QStringLiteral("Suggest more"));
    QCOMPARE(rowOf(missing, "VD-31")->draftText(), QStringLiteral("v2 draft (CR-14) \u00b7 waiting on Maya"));
    // Only the start is compared, which leaves the rest of the summary free to change.
    QVERIFY(rowOf(missing, "VD-31")->summary().startsWith(QStringLiteral("Only 1 criterion \u00b7 Sprint 4 \u00b7 ")));

    Homes::Analyst::OpenQuestions *questions = sections->questions();
    QCOMPARE(questions->panel()->hint(), QStringLiteral("2 open"));
    // The answered question is listed apart and isn't part of the 2 in the hint.
    QCOMPARE(questions->answered(), QStringList{"Answered \u00b7 Guest checkout? Yes, in 1.1."});
    grab(home, QStringLiteral("analyst"));
}

void TestBaDesignHomes::mapIsATableFrom620()
{
    signInAs(QStringLiteral("ines"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    const Homes::Context home = m_home.context(*model);
    Homes::Analyst::RequirementsMapView map(home);
    map.show();
    // The panel's body is inset 16 on each side.
    map.resize(620 + 32, 800);
    QTRY_VERIFY(map.showsTable());
    // One pixel narrower gives a body of 651 - 32 = 619, so 620 is the first width with a table.
    // The map stays this narrow for the rest of the test, so the checks below read the blocks.
    map.resize(619 + 32, 800);
    QTRY_VERIFY(!map.showsTable());

    // A new FR line in the draft shows at once, in the blocks too.
    QList<Version> versions = model->versions().value(QStringLiteral("prd"));
    // This edits a copy of the list, whose last entry is the draft. The model and the map see
    // nothing until changeVersions puts the copy back.
    versions.last().content += QStringLiteral("- **FR4** `Wish` lists\n");
    // The ids given first are the ones the callback changes; keep the two in step when editing
    // this.
    model->changeVersions({QStringLiteral("prd")}, [&](ProjectModel::Versions &all) { all.insert(QStringLiteral("prd"), versions); });
    // The draft added one requirement before and FR4 makes it two, while the version numbers stay
    // as they were.
    QTRY_COMPARE(map.panel()->hint(), QStringLiteral("prd.md v1 \u00b7 v2 draft adds 2"));
    QStringList texts;
    for (const Homes::Analyst::RequirementText *text : map.findChildren<Homes::Analyst::RequirementText *>())
        texts.append(text->shownText());
    // The backticks around Wish are markup and must not reach the shown text.
    QVERIFY(texts.contains(QStringLiteral("Wish lists  draft \u00b7 CR-14")));

    // Without the sample change request its name shows nowhere.
    model->changeFiles({QStringLiteral("cr14")}, [](ProjectModel::Files &files) { files.remove(QStringLiteral("cr14")); });
    // The emptiness check has to come first: the condition is tried again and again while the map
    // updates, and last() must not be called on an empty list. FR4 is the draft's last line, so
    // its text is the last one found.
    QTRY_VERIFY(!map.findChildren<Homes::Analyst::RequirementText *>().isEmpty()
                && map.findChildren<Homes::Analyst::RequirementText *>().last()->shownText() == QStringLiteral("Wish lists  draft"));
    // Collected only after the wait above, so these are the words of the updated map. The search
    // covers every Homes::Text under it, not just the requirements.
    QStringList words;
    for (const Homes::Text *text : map.findChildren<Homes::Text *>())
        words.append(text->text());
    QVERIFY(words.contains(QStringLiteral("not written yet")));
    QVERIFY(!words.join(u'|').contains(QLatin1String("CR-14")));
}

void TestBaDesignHomes::draftCriteriaOpensTheStoryAfterTheWait()
{
    signInAs(QStringLiteral("ines"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    Homes::Analyst::MissingCriteria panel(home);
    panel.resize(900, 800);
    panel.show();
    Homes::Analyst::CriteriaRow *row = rowOf(&panel, "VD-36");
    QVERIFY(row);
    PushButton *spark = row->sparkButton();
    QCOMPARE(spark->text(), QStringLiteral("Draft criteria"));

    QElapsedTimer clock;
    // Started before the click, so the time measured covers the whole wait up to the story
    // opening.
    clock.start();
    QTest::mouseClick(spark, Qt::LeftButton);
    // Checked without a wait: the button must turn busy and disabled within the click itself,
    // before any reply can arrive.
    QVERIFY(spark->isBusy());
    QVERIFY(!spark->isEnabled());
    // A disabled button ignores the click, so this second press must not start another draft. The
    // single "open vd36" expected next relies on that.
    QTest::mouseClick(spark, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_home.nav.calls, QStringList{"open vd36"}, 5000);
    // The story may not open sooner than 900 ms after the click, however fast the server answers.
    QVERIFY(clock.elapsed() >= 900);

    // The row stays, now carrying its draft.
    QTRY_COMPARE(rowOf(&panel, "VD-36"), row);
    QTRY_COMPARE(row->draftText(), QStringLiteral("v2 draft \u00b7 waiting on Maya"));
    QVERIFY(row->failure().isEmpty());
    const Version draft = model->versions().value(QStringLiteral("vd36")).last();
    // The draft is added as version 2 rather than written over version 1. Its text takes the place
    // of the line saying there are no criteria.
    QCOMPARE(draft.v, 2);
    QVERIFY(draft.content.contains(QLatin1String("- Given no orders yet")));
    QVERIFY(!draft.content.contains(QLatin1String("*No acceptance criteria yet.*")));
}

void TestBaDesignHomes::draftingKeepsItsFailureAndOutlivesItsPanel()
{
    signInAs(QStringLiteral("ines"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    // Held on the heap, unlike in the other tests, so that it can be destroyed in the middle of a
    // draft further down.
    auto panel = std::make_unique<Homes::Analyst::MissingCriteria>(home);
    panel->resize(900, 800);
    panel->show();
    Homes::Analyst::CriteriaRow *row = rowOf(panel.get(), "VD-37");
    QVERIFY(row && row->sparkButton());

    // A failed write stays on the row to be read; the story doesn't open over it.
    TestSupport::ServerFixture &server = m_home.demo().server();
    // With the table renamed, the server keeps running but the write fails. The model was loaded
    // before this, so the panel already has its rows.
    server.exec(QStringLiteral("ALTER TABLE file_versions RENAME TO file_versions_away"));
    // A failed check returns from the test at once. The guard then puts the table back, since the
    // tests after this one use the same server.
    auto restore = qScopeGuard([&server] { server.exec(QStringLiteral("ALTER TABLE file_versions_away RENAME TO file_versions")); });
    QTest::mouseClick(row->sparkButton(), Qt::LeftButton);
    // Only the fixed opening is compared; the reason that follows it is left open.
    QTRY_VERIFY_WITH_TIMEOUT(row->failure().startsWith(QStringLiteral("Couldn't save the criteria: ")), 5000);
    QVERIFY(!row->sparkButton()->isBusy());
    QCOMPARE(m_home.nav.calls, QStringList());
    // Dismissed because the table is renamed back by hand on the next line. Otherwise the guard
    // would run the same rename again at the end, when file_versions_away no longer exists.
    restore.dismiss();
    server.exec(QStringLiteral("ALTER TABLE file_versions_away RENAME TO file_versions"));

    // Tried again, and the panel goes during the wait: the draft is written all the same.
    const int before = model->versions().value(QStringLiteral("vd37")).size();
    QTest::mouseClick(row->sparkButton(), Qt::LeftButton);
    // Starting again clears the old message at once, before the outcome is known.
    QVERIFY(row->failure().isEmpty());
    // This destroys the rows along with the panel, so row must not be used from here on. What
    // follows is read from the model and the navigation instead.
    panel.reset();
    QTRY_COMPARE_WITH_TIMEOUT(model->versions().value(QStringLiteral("vd37")).size(), before + 1, 5000);
    QVERIFY(model->versions().value(QStringLiteral("vd37")).last().isDraft());
    // With its panel gone, the finished draft must not open the story on someone who has moved on.
    QCOMPARE(m_home.nav.calls, QStringList());
}

void TestBaDesignHomes::askOpensTheFileThenTheChat()
{
    signInAs(QStringLiteral("ines"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    Homes::Analyst::OpenQuestions panel(home);
    panel.resize(700, 600);
    panel.show();
    const QList<Homes::Analyst::QuestionRow *> rows = panel.rows();
    // The rows are used by index below, so the count is checked first.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->blocksText(), QStringLiteral("blocks VD-31"));
    QTest::mouseClick(rows[0]->askButton(), Qt::LeftButton);
    // The list is compared in order: the file has to open before the chat, and the chat request
    // carries the person's name and the question.
    QCOMPARE(m_home.nav.calls, (QStringList{"open vd31", "chat Draft a short message to Maya Lindqvist asking: Do discounts stack?"}));

    // Narrow, the action goes to a line of its own.
    QTRY_COMPARE(rows[0]->arrangement(), 0);
    panel.resize(300, 600);
    // Arrangement 0 is the wide layout at 700 and 1 the narrow one at 300. The change comes with
    // the new layout, hence the wait.
    QTRY_COMPARE(rows[0]->arrangement(), 1);
}

void TestBaDesignHomes::designerSeesTheSampleNeedOnlyWhilePending()
{
    signInAs(QStringLiteral("theo"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1200, 2000);
    auto *sections = home.findChild<Homes::Designer::Sections *>();
    QVERIFY(sections);
    Homes::Designer::NeedsPanel *needs = sections->needs();
    // Reads the rows afresh on each call, because the panel changes them as the request's state
    // changes.
    const auto keys = [needs] {
        QStringList result;
        for (const Homes::Designer::NeedRow *row : needs->rows())
            result.append(row->key());
        return result;
    };
    // The panels start approved and switch once the read comes back.
    QCOMPARE(keys(), (QStringList{"VD-31", "VD-33", "VD-34"}));
    QTRY_COMPARE(sections->crState(), QStringLiteral("pending"));
    // Waiting for the state alone isn't enough, since the rows are checked as well: VD-41 joins at
    // the end once the request is pending, and the next line takes it as the last row.
    QTRY_COMPARE(keys(), (QStringList{"VD-31", "VD-33", "VD-34", "VD-41"}));
    Homes::Designer::NeedRow *sample = needs->rows().last();
    QCOMPARE(sample->placeLine(), QStringLiteral("Arrives with CR-14"));
    // The hint says 2 while four rows are listed, so it doesn't simply count the rows.
    QCOMPARE(needs->panel()->hint(), QStringLiteral("2 open"));
    QTest::mouseClick(sample, Qt::LeftButton);
    // The sample need opens the change request it arrives with, not a story of its own.
    QCOMPARE(m_home.nav.calls, QStringList{"open cr14"});
    QVERIFY(sections->uxCard());
    QVERIFY(sections->uxCard()->sentence().startsWith(QLatin1String("CR-14 adds the customer tag picker.")));
    QCOMPARE(sections->uxCard()->badgeText(), QStringLiteral("\u2192 v2 draft"));
    QCOMPARE(sections->uxCard()->headings(), (QStringList{"Catalogue", "Cart", "Tier editor"}));
    grab(home, QStringLiteral("designer"));

    // A new version of the request reads the state again: approved now, the need goes.
    m_home.demo().server().exec(QStringLiteral("UPDATE projects SET state = '{\"crState\":\"approved\"}' WHERE id = ?"), {model->project().id});
    QList<Version> request = model->versions().value(QStringLiteral("cr14"));
    Version next = request.last();
    // The content stays the same; a version one higher than the last is enough to set off the
    // read.
    next.v += 1;
    request.append(next);
    model->changeVersions({QStringLiteral("cr14")}, [&](ProjectModel::Versions &all) { all.insert(QStringLiteral("cr14"), request); });
    QTRY_COMPARE(sections->crState(), QStringLiteral("approved"));
    QTRY_COMPARE(keys(), (QStringList{"VD-31", "VD-33", "VD-34"}));
    QVERIFY(sections->uxCard()->sentence().endsWith(QLatin1String(" You and Maya can approve it.")));
}

void TestBaDesignHomes::galleryShowsThePictureAndTheSketch()
{
    signInAs(QStringLiteral("theo"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    Homes::Designer::FilesPanel panel(home);
    panel.resize(900, 600);
    panel.show();
    // Keyed by file id, so the checks don't depend on the order of the cards.
    QHash<QString, Homes::Designer::FileCard *> cards;
    for (Homes::Designer::FileCard *card : panel.cards())
        cards.insert(card->file().id, card);
    QCOMPARE(cards.keys().size(), 3);
    QVERIFY(cards.value("fig-tier")->showsSketch());
    // The picture arrives after the card is built, so it needs a wait, while the sketch above is
    // there at once. Its width is limited to 640.
    QTRY_VERIFY(!cards.value("u-sketch")->image().isNull());
    QVERIFY(cards.value("u-sketch")->image().width() <= 640);
    QVERIFY(cards.value("landing")->image().isNull());
    QCOMPARE(Homes::Designer::fileIcon(QStringLiteral("landing.html")).symbol, QStringLiteral("doc"));
    QTest::mouseClick(cards.value("u-sketch"), Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, QStringList{"open u-sketch"});
}

void TestBaDesignHomes::feedbackGoesToADesignFile()
{
    signInAs(QStringLiteral("theo"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    const Homes::Context home = m_home.context(*model);
    // The sections are built directly, without a home around them, and are never shown.
    Homes::Designer::Sections sections(home);
    QCOMPARE(sections.feedback()->composer()->placeholderText(), QStringLiteral("Reply on tier-editor.fig"));

    // Without the sample frame the comments go to the first design file.
    model->changeFiles({QStringLiteral("fig-tier")}, [](ProjectModel::Files &files) { files.remove(QStringLiteral("fig-tier")); });
    // Compared without a wait, so the reply box must follow the model within the changeFiles call.
    QCOMPARE(sections.feedback()->composer()->placeholderText(), QStringLiteral("Reply on landing.html"));

    // Without any design file there is nowhere to reply.
    model->changeFiles({QStringLiteral("landing"), QStringLiteral("u-sketch"), QStringLiteral("ux")}, [](ProjectModel::Files &files) {
        files.remove(QStringLiteral("landing"));
        files.remove(QStringLiteral("u-sketch"));
        files.remove(QStringLiteral("ux"));
    });
    // isHidden() is true only for a widget that was hidden explicitly. isVisible() would prove
    // nothing here, since it is false anyway for sections that were never shown.
    QVERIFY(sections.feedback()->composer()->parentWidget()->isHidden());
}

void TestBaDesignHomes::designIcons_data()
{
    // The column names and types must match the QFETCH lines in designIcons, which look each value
    // up by name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<Color::Token>("tint");
    QTest::addColumn<bool>("image");
    QTest::newRow("markdown") << "notes.mdx" << "doc.text" << Color::Token::stBlue << false;
    QTest::newRow("story") << "VD-1-cart.story" << "bookmark" << Color::Token::stGreen << false;
    QTest::newRow("design tool") << "tier.sketch" << "pencil.tip" << Color::Token::stPink << false;
    QTest::newRow("data") << "config.yaml" << "curlybraces" << Color::Token::stAmber << false;
    // The ending is matched without regard to case, so PNG counts as png.
    QTest::newRow("image in capitals") << "Shot.PNG" << "photo" << Color::Token::stViolet << true;
    QTest::newRow("avif is an image too") << "hero.avif" << "photo" << Color::Token::stViolet << true;
    // Only what follows the last dot decides: logo.png.zip is taken as zip, so it gets the plain
    // document icon and isn't an image. A name without a dot ends up the same way.
    QTest::newRow("the last dot counts") << "logo.png.zip" << "doc" << Color::Token::muted << false;
    QTest::newRow("no dot") << "Makefile" << "doc" << Color::Token::muted << false;
}

void TestBaDesignHomes::designIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QFETCH(Color::Token, tint);
    QFETCH(bool, image);
    // Symbol and tint are compared as one value, and the image check is a separate function, so a
    // new file type may need a change in both.
    QCOMPARE(Homes::Designer::fileIcon(name), (Homes::Designer::FileIcon{symbol, tint}));
    QCOMPARE(Homes::Designer::isDesignImage(name), image);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestBaDesignHomes)
#include "tst_ba_design_homes.moc"
