/*
 * Checks the story card, the epic card and the smaller views they are built from, with no server
 * behind them. buildModel() fills a project model in memory on an offline client, and a test gives
 * a card one of its files and works the card's menus and fields. Edits leave the card through a
 * writer function; here that is record(), which notes them in a list and fails on request, so the
 * model stays as it was. Tests of following the store change the model directly instead.
 */
#include "core/project/project_model.h"
#include "views/stories/epic_card_view.h"
#include "views/stories/release_menu.h"
#include "views/controls/layout_button.h"
#include "views/stories/source_link_view.h"
#include "views/stories/status_menu.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_fields.h"
#include "views/stories/story_line.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"
#include "views/controls/eliding_label.h"

#include "../../support/menu_items.h"
#include "../../support/tool_tips.h"
#include "../../support/test_session.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using TestSupport::menuItem;
using TestSupport::menuTexts;

namespace {

// Only the fields the cards look up are set: the id, the full name shown in the owner menu and the
// short name that a story's owner may also hold.
Person person(const QString &id, const QString &name, const QString &shortName)
{
    Person person;
    person.id = id;
    person.name = name;
    person.shortName = shortName;
    return person;
}

// Keeps the file id and the story key apart on purpose: edits and open requests carry the id
// ("s-12"), while texts for the reader use the key ("ST-12"). Without an epic argument the story
// belongs to none.
FileRow storyFile(const QString &id, const QString &key, const QString &status, qint64 points,
                  std::optional<QString> epic = std::nullopt)
{
    FileRow file;
    file.id = id;
    file.name = key + QStringLiteral(".md");
    file.type = QStringLiteral("file");
    file.kind = QStringLiteral("markdown");
    StoryMeta meta;
    meta.key = key;
    meta.status = status;
    meta.points = points;
    meta.epic = std::move(epic);
    file.story = meta;
    return file;
}

// The cards take a file's title from its heading, so "# Checkout" is what makes the epic menu read
// "ST-4 · Checkout".
Version titled(const QString &id, const QString &title)
{
    Version version;
    version.fileId = id;
    version.v = 1;
    version.status = QStringLiteral("approved");
    version.content = QStringLiteral("# ") + title + u'\n';
    return version;
}

} // namespace

// The model and the recorded edits are renewed before each test function and data row; the cards
// are locals of the tests.
class TestStoryCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void numberParse_data();
    void numberParse();
    void numberFieldCommits();
    void sourceLink_data();
    void sourceLink();
    void editorSeesAndChangesTheFields();
    void readerChangesNothing();
    void failedEditShowsASentence();
    void cardSwitchesAtItsWidth();
    void epicCardSummarisesItsStories();
    void storyCardFollowsTheStore();
    void epicCardFollowsTheStore();
    void storyLineTurnsCompact_data();
    void storyLineTurnsCompact();

private:
    //! A project where the user u-me holds \a roles; ST-12 belongs to epic ST-4 (as "st-4").
    void buildModel(const QList<Role> &roles);
    QCoro::Task<> record(StoryEdit edit);

    // Building styles needs nothing from the project, so one set serves all the tests.
    const Styles m_styles = Styles::build(Appearance::light);
    const StoryStyles m_stories = StoryStyles::build(Appearance::light);
    std::unique_ptr<ProjectModel> m_model;
    // Keyed by user id. The project also has a member u-ghost, who is left out here to stand for a
    // member without a profile.
    QHash<QString, Person> m_people;
    // In the order the cards sent them, including those that record() then made fail.
    QList<StoryEdit> m_edits;
    // While this holds a text, record() throws it as the error of each edit.
    std::optional<QString> m_failWith;
};

// Starts as a developer of the project; a test that needs another role, or none, calls
// buildModel() again.
void TestStoryCards::init()
{
    m_edits.clear();
    m_failWith.reset();
    m_people = {{QStringLiteral("u-me"), person(QStringLiteral("u-me"), QStringLiteral("Maya Lind"), QStringLiteral("Maya"))},
                {QStringLiteral("u-omar"), person(QStringLiteral("u-omar"), QStringLiteral("Omar Haddad"), QStringLiteral("Omar"))}};
    buildModel({Role::developer});
}

// The cards refer to the model, but as locals of the test function they are already gone here.
void TestStoryCards::cleanup()
{
    m_model.reset();
}

void TestStoryCards::buildModel(const QList<Role> &roles)
{
    Project project;
    project.id = QStringLiteral("p-1");
    project.key = QStringLiteral("ST");
    project.members = {Member{QStringLiteral("u-omar"), {Role::developer}}, Member{QStringLiteral("u-ghost"), {Role::qa}}};
    // With no roles the user is not a member at all. Otherwise they go first, which puts Maya
    // before Omar in the owner menu.
    if (!roles.isEmpty())
        project.members.prepend(Member{QStringLiteral("u-me"), roles});
    m_model = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                             project, QStringLiteral("u-me"), QStringLiteral("Maya"), QStringLiteral("Maya Lind"));
    // The release set on the epic is what its stories inherit: the story card shows it as "Beta
    // (epic)".
    FileRow epic = storyFile(QStringLiteral("e-4"), QStringLiteral("ST-4"), QStringLiteral("in_progress"), 0);
    epic.story->type = QStringLiteral("epic");
    epic.story->release = QStringLiteral("Beta");
    // Names its epic as "st-4" although the epic's key is "ST-4"; the progress and the summary
    // still count this story, so epic keys match in any case.
    FileRow story = storyFile(QStringLiteral("s-12"), QStringLiteral("ST-12"), QStringLiteral("in_progress"), 5,
                              QStringLiteral("st-4"));
    story.story->note = QStringLiteral("Waiting on the sandbox keys");
    // Only this story has a source; the epic has none, so its card hides the link.
    story.source = QJsonObject{{QStringLiteral("url"), QStringLiteral("https://acme.atlassian.net/browse/ST-12")}};
    const FileRow done = storyFile(QStringLiteral("s-13"), QStringLiteral("ST-13"), QStringLiteral("done"), 3,
                                   QStringLiteral("ST-4"));
    // Differs from the story above in the capital of "Done", which does not count as done. That
    // leaves 3 of 5 + 3 + 2 = 10 points and 1 of 3 stories finished.
    const FileRow capitalised = storyFile(QStringLiteral("s-14"), QStringLiteral("ST-14"), QStringLiteral("Done"), 2,
                                          QStringLiteral("ST-4"));
    m_model->setFiles({{epic.id, epic}, {story.id, story}, {done.id, done}, {capitalised.id, capitalised}});
    m_model->setVersions({{QStringLiteral("e-4"), {titled(QStringLiteral("e-4"), QStringLiteral("Checkout"))}},
                          {QStringLiteral("s-12"), {titled(QStringLiteral("s-12"), QStringLiteral("Saved cards"))}}});
    // The current sprint's number, 4, appears in the sprint field's placeholder. The release R&D
    // is there for its ampersand, which a menu would otherwise read as a shortcut mark.
    m_model->setFacts(QJsonObject{
        {QStringLiteral("sprint"), QJsonObject{{QStringLiteral("number"), 4}, {QStringLiteral("name"), QStringLiteral("S4")},
                                              {QStringLiteral("days"), QJsonArray{}}, {QStringLiteral("today"), 0},
                                              {QStringLiteral("doneBefore"), QJsonArray{}}}},
        {QStringLiteral("releases"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Beta")},
                                                            {QStringLiteral("state"), QStringLiteral("planned")}},
                                                QJsonObject{{QStringLiteral("name"), QStringLiteral("R&D")},
                                                            {QStringLiteral("state"), QStringLiteral("planned")}}}}});
}

// Has no point where it waits, so an edit is listed, or has failed, by the time the menu or field
// call that caused it returns. Tests can therefore look at m_edits and failure() on the next line.
// The edit is noted before the throw, so failed edits are listed too.
QCoro::Task<> TestStoryCards::record(StoryEdit edit)
{
    m_edits.append(edit);
    if (m_failWith)
        throw std::runtime_error(m_failWith->toStdString());
    co_return;
}

// A row without a number means the text is refused, which differs from the empty text, accepted as
// zero. Spaces and tabs around the digits are dropped but a line break is not, so a plain trim of
// all white space would break the "line break" row.
void TestStoryCards::numberParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("number");
    QTest::newRow("digits") << "5" << std::optional<qint64>(5);
    QTest::newRow("empty is zero") << "" << std::optional<qint64>(0);
    QTest::newRow("spaces and tabs") << " \t7 " << std::optional<qint64>(7);
    QTest::newRow("minus") << "-4" << std::optional<qint64>(-4);
    QTest::newRow("plus") << "+4" << std::optional<qint64>(4);
    QTest::newRow("fraction") << "2.5" << std::optional<qint64>();
    QTest::newRow("letters") << "abc" << std::optional<qint64>();
    QTest::newRow("sign alone") << "-" << std::optional<qint64>();
    QTest::newRow("inner space") << "1 2" << std::optional<qint64>();
    QTest::newRow("line break") << "3\n" << std::optional<qint64>();
    // An Arabic-Indic three: a digit by Unicode, but only 0 to 9 are accepted.
    QTest::newRow("other digits") << QStringLiteral("\u0663") << std::optional<qint64>();
    QTest::newRow("past 64 bits") << "9223372036854775808" << std::optional<qint64>();
    // The smallest 64-bit number has no positive counterpart, so a parser that read the digits
    // first and applied the sign later would refuse it, as it must the same digits without the
    // minus.
    QTest::newRow("64-bit edge") << "-9223372036854775808" << std::optional<qint64>(std::numeric_limits<qint64>::min());
}

void TestStoryCards::numberParse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(NumberField::parse(text), number);
}

// A field compares its text with the value last given by setValue() and emits save() only when
// they differ. Saving does not change that value; whoever handles the signal is expected to set
// it.
void TestStoryCards::numberFieldCommits()
{
    // With no placeholder text, a zero is written as "0".
    NumberField field(m_stories.field, QString());
    QCOMPARE(field.text(), QStringLiteral("0"));
    field.setValue(3);
    QCOMPARE(field.text(), QStringLiteral("3"));
    QSignalSpy saved(&field, &NumberField::save);

    field.setText(QStringLiteral("5"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    // takeFirst() also empties the spy, so the counts that follow start from zero again.
    QCOMPARE(saved.takeFirst().at(0).toLongLong(), 5);
    // The field still holds 3, although 5 was just saved, so going back to 3 is no change and
    // nothing is sent.
    field.setText(QStringLiteral("3"));
    field.commit();
    QCOMPARE(saved.count(), 0);

    // Text that is no whole number is refused, not saved as 0.
    field.setText(QStringLiteral("abc"));
    field.commit();
    QCOMPARE(saved.count(), 0);
    QVERIFY(field.isInvalid());
    QCOMPARE(field.toolTip(), QStringLiteral("Enter a whole number"));
    QCOMPARE(field.text(), QStringLiteral("abc"));
    // Leaves "ab", which is still no number: the mark goes as soon as the text is edited and is
    // not judged again until the next commit.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QVERIFY(!field.isInvalid());

    // Leaving the field commits; its own context menu opening does not.
    field.setText(QStringLiteral("1"));
    // The events are sent by hand, so the test needs no window with real focus. The reason inside
    // them is all that separates the two cases.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&field, &toMenu);
    QCOMPARE(saved.count(), 0);
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &away);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.takeFirst().at(0).toLongLong(), 1);
    // Takes on the saved value, so that emptying the field below is a change from 1 to 0 and is
    // saved once.
    field.setValue(1);

    field.clear();
    field.commit();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.takeFirst().at(0).toLongLong(), 0);

    // With a placeholder, zero leaves the field empty so that the placeholder can show; other
    // numbers appear as usual.
    NumberField sprint(m_stories.field, QStringLiteral("Backlog"));
    QCOMPARE(sprint.text(), QString());
    sprint.setValue(2);
    QCOMPARE(sprint.text(), QStringLiteral("2"));
}

// An empty text in a row means that the link has to stay hidden.
void TestStoryCards::sourceLink_data()
{
    QTest::addColumn<QJsonValue>("source");
    QTest::addColumn<QString>("text");
    // Takes any JSON value, so that a row can also put something other than a text under "url".
    const auto url = [](const QJsonValue &value) { return QJsonValue(QJsonObject{{QStringLiteral("url"), value}}); };
    QTest::newRow("jira browse") << url(QStringLiteral("https://acme.atlassian.net/browse/ST-1")) << "Open in Jira";
    QTest::newRow("query with an ampersand")
        << url(QStringLiteral("https://acme.atlassian.net/browse/ST-1?filter=a&b=c")) << "Open in Jira";
    QTest::newRow("jira path") << url(QStringLiteral("http://tracker.example/jira/ST-1")) << "Open in Jira";
    QTest::newRow("wiki") << url(QStringLiteral("https://acme.atlassian.net/wiki/spaces/ST")) << "Open in Confluence";
    // Both words are in the path, and "browse" decides before "wiki" does.
    QTest::newRow("wiki and browse") << url(QStringLiteral("https://x.example/wiki/browse/1")) << "Open in Jira";
    QTest::newRow("other tool") << url(QStringLiteral("https://linear.app/acme/issue/ST-1")) << "Open in source";
    // The scheme is compared without regard to case.
    QTest::newRow("upper-case scheme") << url(QStringLiteral("HTTPS://x.example/a")) << "Open in source";
    QTest::newRow("number") << url(42) << "";
    QTest::newRow("no address") << url(QStringLiteral("not a url")) << "";
    // From here on the address has a scheme other than http or https, lacks a host, or does not
    // sit in an object; none of these makes a link.
    QTest::newRow("javascript") << url(QStringLiteral("javascript:alert(1)")) << "";
    QTest::newRow("local file") << url(QStringLiteral("file:///etc/passwd")) << "";
    QTest::newRow("other handler") << url(QStringLiteral("vantoly://open/x")) << "";
    QTest::newRow("no host") << url(QStringLiteral("https:///browse/1")) << "";
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("https://x.example")) << "";
}

void TestStoryCards::sourceLink()
{
    QFETCH(QJsonValue, source);
    QFETCH(QString, text);
    SourceLinkView link(m_stories.sourceLink);
    link.setSource(source);
    QCOMPARE(link.isHidden(), text.isEmpty());
    QCOMPARE(link.text(), text);
    QCOMPARE(link.url().isValid(), !text.isEmpty());
    // The tool tip shows the address as it stands.
    QCOMPARE(TestSupport::shownToolTip(link), text.isEmpty() ? QString() : link.url().toDisplayString());
    // The link was given a source before, so this shows that losing it hides the link again.
    link.setSource(std::nullopt);
    QVERIFY(link.isHidden());
}

// Edits are only recorded and never reach the model, so the card's menus stay as first filled
// during the whole series of changes.
void TestStoryCards::editorSeesAndChangesTheFields()
{
    StoryCardView card(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    card.setPeople(m_people);
    card.setStory(QStringLiteral("s-12"), *m_model->files().value(QStringLiteral("s-12")).story);
    QSignalSpy opened(&card, &StoryCardView::openRequested);

    QCOMPARE(card.ownerMenu()->title(), QStringLiteral("Unassigned"));
    QVERIFY(card.ownerMenu()->isEditable());
    // Members in project order; a member without a profile is not offered.
    QCOMPARE(menuTexts(card.ownerMenu()->menu()), (QStringList{"Unassigned", "Maya Lind", "Omar Haddad"}));
    QCOMPARE(card.pointsField()->text(), QStringLiteral("5"));
    QVERIFY(card.pointsField()->isEnabled());
    // The story has no sprint, so the field is empty and its placeholder names the current one
    // from the project's facts.
    QCOMPARE(card.sprintField()->placeholderText(), QStringLiteral("Backlog \u00B7 now 4"));
    QCOMPARE(card.sprintField()->text(), QString());
    QCOMPARE(card.epicMenu()->title(), QStringLiteral("ST-4 \u00B7 Checkout"));
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("Beta (epic)"));
    // The ampersand is doubled for the menu, which shows it as one; the edit recorded further down
    // carries the real name, "R&D".
    QCOMPARE(menuTexts(card.releaseMenu()->menu()), (QStringList{"From the epic (Beta)", "Beta", "R&&D"}));
    QCOMPARE(card.sourceLink()->text(), QStringLiteral("Open in Jira"));
    QCOMPARE(card.note()->text(), QStringLiteral("Waiting on the sandbox keys"));
    // A developer moves the status only of their own story.
    QVERIFY(!card.statusMenu()->isLive());
    QVERIFY(card.epicProgress()->isVisibleTo(&card));
    // The percentage counts points, 3 of 10, while the fraction beside it counts stories.
    QCOMPARE(card.epicProgressText()->text(), QStringLiteral("30% \u00B7 1/3 stories"));

    menuItem(card.ownerMenu()->menu(), QStringLiteral("Omar Haddad"))->trigger();
    // Sent on as 250, and the sprint below as -2: the card does not limit numbers itself.
    card.pointsField()->setText(QStringLiteral("250"));
    card.pointsField()->commit();
    card.sprintField()->setText(QStringLiteral("-2"));
    card.sprintField()->commit();
    menuItem(card.epicMenu()->menu(), QStringLiteral("No epic"))->trigger();
    menuItem(card.releaseMenu()->menu(), QStringLiteral("R&&D"))->trigger();
    // Giving up the story's own release is recorded as a release edit with no value, just as "No
    // epic" is for the epic.
    menuItem(card.releaseMenu()->menu(), QStringLiteral("From the epic (Beta)"))->trigger();
    const QString id = QStringLiteral("s-12");
    using F = StoryEdit::Field;
    QCOMPARE(m_edits, (QList<StoryEdit>{{id, F::owner, QStringLiteral("u-omar")},
                                        {id, F::points, {}, 250},
                                        {id, F::sprint, {}, -2},
                                        {id, F::epic, {}},
                                        {id, F::release, QStringLiteral("R&D")},
                                        {id, F::release, {}}}));

    StoryMeta mine = *m_model->files().value(QStringLiteral("s-12")).story;
    // The owner may be a short name in any case instead of a user id: "maya" is found as Maya
    // Lind, who is the current user, and so the status menu becomes live.
    mine.owner = QStringLiteral("maya");
    card.setStory(id, mine);
    QCOMPARE(card.ownerMenu()->title(), QStringLiteral("Maya Lind"));
    QVERIFY(card.statusMenu()->isLive());
    // Picks by position: the fifth entry is "done".
    card.statusMenu()->menu()->actions().at(4)->trigger();
    QCOMPARE(m_edits.last(), (StoryEdit{id, F::status, QStringLiteral("done")}));

    card.epicProgress()->click();
    QCOMPARE(opened.count(), 1);
    // The request carries the epic's file id, not its key ST-4, so that the receiver can open the
    // file directly.
    QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("e-4"));
}

// Uses a stakeholder, who may change no field, and then someone outside the project, who may not
// even move a story that names them as owner.
void TestStoryCards::readerChangesNothing()
{
    buildModel({Role::stakeholder});
    StoryCardView card(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    card.setPeople(m_people);
    StoryMeta meta = *m_model->files().value(QStringLiteral("s-12")).story;
    meta.owner = QStringLiteral("u-me");
    // No file has this key, so the card has no epic to take a title, a progress or a release from.
    meta.epic = QStringLiteral("ST-99");
    card.setStory(QStringLiteral("s-12"), meta);
    QVERIFY(!card.ownerMenu()->isEditable());
    QVERIFY(!card.epicMenu()->isEditable());
    QVERIFY(!card.releaseMenu()->isEditable());
    QVERIFY(!card.pointsField()->isEnabled());
    QVERIFY(!card.sprintField()->isEnabled());
    // A menu that can't be changed is also no stop for the keyboard.
    QCOMPARE(card.ownerMenu()->focusPolicy(), Qt::NoFocus);
    // Any member may move their own story.
    QVERIFY(card.statusMenu()->isLive());
    // An epic key without an epic shows raw, with no progress and no inherited release.
    QCOMPARE(card.epicMenu()->title(), QStringLiteral("ST-99"));
    QVERIFY(!card.epicProgress()->isVisibleTo(&card));
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("No release"));

    // The story passed in still has u-me as its owner; only the membership is gone, and with it
    // the right to move the story.
    buildModel({});
    StoryCardView outsider(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    outsider.setPeople(m_people);
    outsider.setStory(QStringLiteral("s-12"), meta);
    QVERIFY(!outsider.statusMenu()->isLive());
    QVERIFY(!outsider.pointsField()->isEnabled());
}

// A failure is told in one sentence made of the field, the story's key and the error's own text.
// It stays until an edit succeeds.
void TestStoryCards::failedEditShowsASentence()
{
    StoryCardView card(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    card.setPeople(m_people);
    card.setStory(QStringLiteral("s-12"), *m_model->files().value(QStringLiteral("s-12")).story);
    QCOMPARE(card.failure(), QString());
    m_failWith = QStringLiteral("permission denied for table files");
    card.pointsField()->setText(QStringLiteral("8"));
    card.pointsField()->commit();
    QCOMPARE(card.failure(), QStringLiteral("Couldn't change the points of ST-12: permission denied for table files"));

    m_failWith.reset();
    menuItem(card.releaseMenu()->menu(), QStringLiteral("Beta"))->trigger();
    QCOMPARE(card.failure(), QString());

    EpicCardView epic(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    epic.setEpic(QStringLiteral("e-4"), *m_model->files().value(QStringLiteral("e-4")).story);
    m_failWith = QStringLiteral("offline");
    menuItem(epic.releaseMenu()->menu(), QStringLiteral("R&&D"))->trigger();
    // The edit was sent with the right id and name before it failed, which shows that the sentence
    // below is about this very edit.
    QCOMPARE(m_edits.last(), (StoryEdit{QStringLiteral("e-4"), StoryEdit::Field::release, QStringLiteral("R&D")}));
    QCOMPARE(epic.failure(), QStringLiteral("Couldn't change the release of ST-4: offline"));
}

void TestStoryCards::cardSwitchesAtItsWidth()
{
    // No edit is made in this test, so the card gets an empty writer.
    StoryCardView card(m_styles, m_stories, *m_model, {});
    card.setPeople(m_people);
    card.setStory(QStringLiteral("s-12"), *m_model->files().value(QStringLiteral("s-12")).story);
    card.show();
    // Activating the layout places the children at once; otherwise the positions read next could
    // still be those of the former width.
    const auto resize = [&card](int width) {
        card.resize(width, 300);
        card.layout()->activate();
    };
    // 552 is the first wide width and 551, below, the last narrow one.
    resize(552);
    QVERIFY(card.isWide());
    QVERIFY(card.note()->width() > 100);
    QVERIFY(card.note()->isVisible());
    QVERIFY(!card.note()->wordWrap());
    // Centred on the status pill. Each height is halved as a whole number on its own, so the
    // expected value has to be rounded in the same way.
    QCOMPARE(card.note()->y(), card.statusMenu()->y() + card.statusMenu()->height() / 2 - card.note()->height() / 2);
    // A long note is cut to one line beside the key, and wraps under it when narrow.
    StoryMeta meta = *m_model->files().value(QStringLiteral("s-12")).story;
    meta.note = QStringLiteral("Waiting on the payment provider's sandbox keys before the card form can be tested end to end");
    card.setStory(QStringLiteral("s-12"), meta);
    // text() keeps the whole note while shownText() gives what is drawn, ending in an ellipsis
    // when cut.
    QCOMPARE(card.note()->text(), *meta.note);
    QVERIFY(card.note()->shownText().endsWith(QChar(0x2026)));
    resize(551);
    QVERIFY(!card.isWide());
    QVERIFY(card.note()->wordWrap());
    QCOMPARE(card.note()->shownText(), *meta.note);
    QVERIFY(card.note()->y() > card.statusMenu()->geometry().bottom());
    // Coming back from narrow, the note has to return to its place beside the key.
    resize(700);
    QVERIFY(card.isWide());
    QVERIFY(card.note()->y() < card.statusMenu()->geometry().bottom());
}

void TestStoryCards::epicCardSummarisesItsStories()
{
    EpicCardView card(m_styles, m_stories, *m_model, {});
    QSignalSpy opened(&card, &EpicCardView::openRequested);
    card.setEpic(QStringLiteral("e-4"), *m_model->files().value(QStringLiteral("e-4")).story);
    QVERIFY(card.isShown());
    // "Done" in capitals is not done.
    QCOMPARE(card.summary(), QStringLiteral("3 of 10 points done \u00B7 1 of 3 stories done"));
    QCOMPARE(card.lines().size(), 3);
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("Beta"));
    // The negation binds before the comparison, so this passes when the menu is editable.
    QVERIFY(!card.releaseMenu()->isEditable() == false);
    QVERIFY(card.sourceLink()->isHidden());
    card.lines().at(1)->click();
    QCOMPARE(opened.count(), 1);
    // Compared with the line's own story, so the test does not depend on how the lines are sorted.
    QCOMPARE(opened.at(0).at(0).toString(), card.lines().at(1)->story().id);

    // The card shows only for epics; handed an ordinary story, it hides.
    card.setEpic(QStringLiteral("s-12"), *m_model->files().value(QStringLiteral("s-12")).story);
    QVERIFY(!card.isShown());
}

void TestStoryCards::storyCardFollowsTheStore()
{
    StoryCardView card(m_styles, m_stories, *m_model, [this](StoryEdit edit) { return record(edit); });
    card.setPeople(m_people);
    const QString id = QStringLiteral("s-12");
    card.setStory(id, *m_model->files().value(id).story);
    // The starting status, so that the change to "blocked" below can only come from the store.
    QCOMPARE(card.statusMenu()->status(), QStringLiteral("in_progress"));

    // The store's story changes (an edit changes it first, a teammate's through its echo):
    // the pill and the fields show it, with no new setStory.
    m_model->changeFiles({id}, [&](ProjectModel::Files &files) {
        StoryMeta &meta = *files[id].story;
        meta.status = QStringLiteral("blocked");
        meta.owner = QStringLiteral("u-omar");
        meta.points = 8;
        meta.note = QStringLiteral("Keys arrived");
    });
    QCOMPARE(card.statusMenu()->status(), QStringLiteral("blocked"));
    QCOMPARE(card.ownerMenu()->title(), QStringLiteral("Omar Haddad"));
    QCOMPARE(card.pointsField()->text(), QStringLiteral("8"));
    QCOMPARE(card.note()->text(), QStringLiteral("Keys arrived"));

    // A story the caller gave is kept while the store changes other files only.
    StoryMeta given = *m_model->files().value(id).story;
    // Now the card has 13 and the store 8. A card that reread its story at any change in the store
    // would fall back to 8.
    given.points = 13;
    card.setStory(id, given);
    m_model->changeFiles({QStringLiteral("s-13")}, [](ProjectModel::Files &files) {
        files[QStringLiteral("s-13")].story->points = 1;
    });
    QCOMPARE(card.pointsField()->text(), QStringLiteral("13"));
}

void TestStoryCards::epicCardFollowsTheStore()
{
    EpicCardView card(m_styles, m_stories, *m_model, {});
    const QString id = QStringLiteral("e-4");
    card.setEpic(id, *m_model->files().value(id).story);
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("Beta"));

    // The release is changed in the store alone, with no second setEpic(), so the title can only
    // follow through the model's own notice.
    m_model->changeFiles({id}, [&](ProjectModel::Files &files) { files[id].story->release = QStringLiteral("R&D"); });
    QCOMPARE(card.releaseMenu()->title(), QStringLiteral("R&D"));
}

// Two lengths of status text, since the switch depends on the line's width and not on how much
// room the pill takes.
void TestStoryCards::storyLineTurnsCompact_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("a short pill") << QStringLiteral("ready");
    QTest::newRow("a long pill") << QStringLiteral("in_progress");
}

// The line is compact below 360: 359 is compact, and 360 is not.
void TestStoryCards::storyLineTurnsCompact()
{
    QFETCH(QString, status);
    StoryRow row{QStringLiteral("s-1"), QStringLiteral("ST-1.md"), QStringLiteral("Saved cards"), StoryMeta()};
    row.meta.key = QStringLiteral("ST-1");
    row.meta.points = 5;
    row.meta.status = status;
    StoryLine line(m_stories.line, m_styles.statusPill, row);
    // Reads the size hint through QWidget, as a layout would.
    QWidget &widget = line;
    line.show();
    line.resize(400, 40);
    QVERIFY(!line.isCompact());
    // Wide, it asks for no more room than it needs compact: squeezed, it turns compact
    // instead of pushing its row wider.
    const int least = widget.minimumSizeHint().width();
    line.resize(359, 40);
    QVERIFY(line.isCompact());
    // The hint is the same before and after the switch. If the wide form asked for more, a layout
    // would never make the line narrow enough to turn compact.
    QCOMPARE(least, widget.minimumSizeHint().width());
    line.resize(360, 40);
    QVERIFY(!line.isCompact());
}

// The test class is defined in this .cpp, so its moc code is included below it.
QTEST_MAIN(TestStoryCards)
#include "tst_story_cards.moc"
