/*
 * Builds a small in-memory project and shows its stories as cards, an epic card, single field
 * controls and a compact line. sampleModel() makes the project, and the constructor looks its
 * stories up by file id, so the ids in the two must agree. The cards get sampleWrite() as their
 * way to save, which refuses points edits and lets the others through. No edit made here is sent
 * anywhere by that function.
 */
#include "stories_pane.h"

#include "gallery_p.h"

#include "core/project/project_model.h"
#include "views/stories/epic_card_view.h"
#include "views/stories/release_menu.h"
#include "views/stories/source_link_view.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_fields.h"
#include "views/stories/story_line.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

#include <stdexcept>

using Color::Token;

namespace {

Person person(const QString &id, const QString &name, const QString &shortName)
{
    Person person;
    person.id = id;
    person.name = name;
    person.shortName = shortName;
    return person;
}

// Keyed by the same ids as the project's members. The third short name is spelled without its
// accent, and one sample story names its owner in just that way.
const QHash<QString, Person> people = {
    {QStringLiteral("u-maya"), person(QStringLiteral("u-maya"), QStringLiteral("Maya Lindqvist"), QStringLiteral("Maya"))},
    {QStringLiteral("u-omar"), person(QStringLiteral("u-omar"), QStringLiteral("Omar Haddad"), QStringLiteral("Omar"))},
    {QStringLiteral("u-ines"), person(QStringLiteral("u-ines"), QStringLiteral("Inês Moreira"), QStringLiteral("Ines"))},
};

// A markdown file row with its story data, named after the key: "CHK-12" gives "CHK-12.md". The
// sprint is fixed at 4 to match the current sprint in the facts that sampleModel() sets. An epic
// itself passes no \a epic.
FileRow storyFile(const QString &id, const QString &key, const QString &status, const QString &owner, qint64 points,
                  std::optional<QString> epic)
{
    FileRow file;
    file.id = id;
    file.name = key + QStringLiteral(".md");
    file.type = QStringLiteral("file");
    file.kind = QStringLiteral("markdown");
    StoryMeta meta;
    meta.key = key;
    meta.status = status;
    meta.owner = owner;
    meta.points = points;
    meta.sprint = 4;
    meta.epic = std::move(epic);
    file.story = meta;
    return file;
}

// The title travels only as the first heading of the version's content, since the story data made
// by storyFile() has no title set.
Version titled(const QString &id, const QString &title)
{
    Version version;
    version.fileId = id;
    version.v = 1;
    version.status = QStringLiteral("approved");
    version.content = QStringLiteral("# ") + title + QStringLiteral("\n");
    version.date = QStringLiteral("2025-03-02");
    return version;
}

//! Points edits fail, to show the failure sentence; the others are left to the model.
QCoro::Task<> sampleWrite(StoryEdit edit)
{
    // In a coroutine the exception is kept in the task and comes out where the task is awaited,
    // not at the call. The text imitates a database's refusal, which gives the card a technical
    // message to turn into a sentence.
    if (edit.field == StoryEdit::Field::points)
        throw std::runtime_error("new row violates row-level security policy for table \"files\"");
    co_return;
}

} // namespace

// Returns a model owned by \a parent, filled in three steps: files, then their versions, then the
// project facts. The signed-in user is the first member, who has the product owner role.
ProjectModel *StoriesPane::sampleModel(Hosted::Client &client, QObject *parent)
{
    Project project;
    project.id = QStringLiteral("p-checkout");
    project.name = QStringLiteral("Checkout revamp");
    project.key = QStringLiteral("CHK");
    project.members = {Member{QStringLiteral("u-maya"), {Role::po}}, Member{QStringLiteral("u-omar"), {Role::developer}},
                       Member{QStringLiteral("u-ines"), {Role::designer}}};
    auto *model = new ProjectModel(client, project, QStringLiteral("u-maya"), QStringLiteral("Maya"),
                                   QStringLiteral("Maya Lindqvist"), parent);
    FileRow epic = storyFile(QStringLiteral("chk-1"), QStringLiteral("CHK-1"), QStringLiteral("in_progress"),
                             QStringLiteral("u-maya"), 0, std::nullopt);
    // storyFile() makes plain stories, so what sets an epic apart is added afterwards. Its release
    // has the same name as the first release in the facts below.
    epic.story->type = QStringLiteral("epic");
    epic.story->release = QStringLiteral("1.2");
    epic.source = QJsonObject{{QStringLiteral("url"), QStringLiteral("https://northwind.atlassian.net/browse/CHK-1")}};
    FileRow saved = storyFile(QStringLiteral("chk-12"), QStringLiteral("CHK-12"), QStringLiteral("in_progress"),
                              QStringLiteral("u-omar"), 5, QStringLiteral("chk-1"));
    // Long enough that a card has to deal with more than one line of note.
    saved.story->note = QStringLiteral("Waiting on the payment provider's sandbox keys before the card form can be tested");
    saved.source = QJsonObject{{QStringLiteral("url"), QStringLiteral("https://northwind.atlassian.net/browse/CHK-12")}};
    // The map keys repeat the file ids. The stories refer to their epic in two ways, CHK-12 by
    // file id and the other two by key, and to their owners by id, by short name or, for CHK-15,
    // not at all.
    model->setFiles({{epic.id, epic},
                     {saved.id, saved},
                     {QStringLiteral("chk-14"), storyFile(QStringLiteral("chk-14"), QStringLiteral("CHK-14"), QStringLiteral("done"),
                                                          QStringLiteral("Ines"), 3, QStringLiteral("CHK-1"))},
                     {QStringLiteral("chk-15"), storyFile(QStringLiteral("chk-15"), QStringLiteral("CHK-15"), QStringLiteral("ready"),
                                                          QString(), 8, QStringLiteral("CHK-1"))}});
    // One version for each file, under the same id as in the files, so every story has a title.
    model->setVersions({{QStringLiteral("chk-1"), {titled(QStringLiteral("chk-1"), QStringLiteral("Guest checkout"))}},
                        {QStringLiteral("chk-12"), {titled(QStringLiteral("chk-12"), QStringLiteral("Save a card for next time"))}},
                        {QStringLiteral("chk-14"), {titled(QStringLiteral("chk-14"), QStringLiteral("Checkout without an account"))}},
                        {QStringLiteral("chk-15"), {titled(QStringLiteral("chk-15"), QStringLiteral("Receipt by e-mail after a guest order"))}}});
    // The number 4 is the sprint of every sample story. The second release has no date, which
    // shows a planned release without one.
    model->setFacts(QJsonObject{
        {QStringLiteral("sprint"), QJsonObject{{QStringLiteral("number"), 4}, {QStringLiteral("name"), QStringLiteral("Sprint 4")},
                                              {QStringLiteral("days"), QJsonArray{}}, {QStringLiteral("today"), 0},
                                              {QStringLiteral("doneBefore"), QJsonArray{}}}},
        {QStringLiteral("releases"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("1.2")}, {QStringLiteral("date"), QStringLiteral("2025-04-15")},
                                {QStringLiteral("state"), QStringLiteral("planned")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("1.3")}, {QStringLiteral("state"), QStringLiteral("planned")}}}}});
    return model;
}

// Expects a model made by sampleModel(): the stories are dereferenced without a check, so chk-1,
// chk-12 and chk-15 must be there and have story data. Both appearances can share one model, as
// changes made here to a story are made to a copy.
StoriesPane::StoriesPane(const Styles &s, const StoryStyles &stories, ProjectModel &model, const QString &title,
                         QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = pageColumn(this, s, title);

    // value() returns a temporary row, so the story is copied out of it before the row goes.
    const StoryMeta saved = *model.files().value(QStringLiteral("chk-12")).story;
    layout->addWidget(heading(s, QStringLiteral("Story card")));
    auto *wide = new StoryCardView(s, stories, model, sampleWrite);
    wide->setPeople(people);
    wide->setStory(QStringLiteral("chk-12"), saved);
    layout->addWidget(wide);

    StoryMeta backlog = *model.files().value(QStringLiteral("chk-15")).story;
    // Only the copy moves to the backlog with no points; the model still has this story in sprint
    // 4 with 8 points.
    backlog.sprint = 0;
    backlog.points = 0;
    layout->addWidget(caption(s, QStringLiteral("narrow, a failed points edit")));
    auto *narrow = new StoryCardView(s, stories, model, sampleWrite);
    narrow->setPeople(people);
    narrow->setStory(QStringLiteral("chk-15"), backlog);
    narrow->setMaximumWidth(440);
    // Does what typing 13 and leaving the field would do. It has to follow setStory(), which
    // supplies the story being edited, and 13 differs from the 0 set above. The write goes to
    // sampleWrite(), which throws for points, so the card has a failure to show.
    narrow->pointsField()->setText(QStringLiteral("13"));
    narrow->pointsField()->commit();
    layout->addWidget(narrow);

    layout->addWidget(heading(s, QStringLiteral("Epic card")));
    auto *epic = new EpicCardView(s, stories, model, sampleWrite);
    epic->setEpic(QStringLiteral("chk-1"), *model.files().value(QStringLiteral("chk-1")).story);
    layout->addWidget(epic);

    layout->addWidget(heading(s, QStringLiteral("Field controls")));
    // The same title in an editable and a plain menu, side by side for comparison. Only the
    // editable one has a fixed width.
    auto *menu = new SmallMenu(stories.field);
    menu->setTitle(QStringLiteral("Omar Haddad"));
    menu->setEditable(true);
    menu->setFixedWidth(150);
    auto *plain = new SmallMenu(stories.field);
    plain->setTitle(QStringLiteral("Omar Haddad"));
    auto *number = new NumberField(stories.field, QStringLiteral("Backlog"));
    number->setFixedWidth(90);
    auto *invalid = new NumberField(stories.field, QString());
    invalid->setFixedWidth(70);
    // Points are whole numbers, so 2.5 is text the field can't turn into a value. Setting it is
    // not enough; the commit makes the field deal with it.
    invalid->setText(QStringLiteral("2.5"));
    invalid->commit();
    auto *disabled = new NumberField(stories.field, QString());
    disabled->setValue(5);
    disabled->setEnabled(false);
    disabled->setFixedWidth(50);
    layout->addLayout(row({new FieldLabel(stories.field, QStringLiteral("Owner")), menu, plain, number, invalid, disabled}));

    auto *link = new SourceLinkView(stories.sourceLink);
    // The same shape as a file row's source, an object with a "url" entry.
    link->setSource(QJsonObject{{QStringLiteral("url"), QStringLiteral("https://northwind.atlassian.net/wiki/spaces/CHK")}});
    layout->addLayout(row({link, caption(s, QStringLiteral("a javascript: or file: address shows no link"))}));

    // Uses the changed copy again, so the line shows the story without a sprint or points, like
    // the narrow card. The id, file name and title are written out to match those in
    // sampleModel().
    StoryRow line{QStringLiteral("chk-15"), QStringLiteral("CHK-15.md"), QStringLiteral("Receipt by e-mail after a guest order"), backlog};
    auto *compact = new StoryLine(stories.line, s.statusPill, line);
    compact->setFixedWidth(320);
    layout->addWidget(compact);
    // Keeps the cards at their own heights when the pane is taller than they are.
    layout->addStretch(1);
}
