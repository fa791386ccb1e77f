/*
 * Shows one story as an editable card and keeps it in step with the project model. m_id and m_meta
 * hold the story; refresh derives the fields, rights and menus from them, the model and m_people.
 * The controls call edit, which hands a StoryEdit to the writer and leaves m_meta alone; a new
 * value arrives through filesChanged or setStory. Layout is separate: resizeEvent calls setWide
 * and then placeImplement, which move widgets between the header row and the lines under it.
 */
#include "views/stories/story_card_view.h"

#include "core/coding/project_coding.h"
#include "core/rows/json_fields.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "core/account/roles.h"
#include "core/planning/story_rights.h"
#include "views/coding/coding_start.h"
#include "views/coding/implement_button.h"
#include "views/coding/session_panel.h"
#include "views/layouts/field_grid.h"
#include "views/stories/card_panel_p.h"
#include "views/theme/styles.h"
#include "views/stories/progress_bar.h"
#include "views/stories/release_menu.h"
#include "views/controls/layout_button.h"
#include "views/stories/source_link_view.h"
#include "views/stories/status_menu.h"
#include "views/stories/story_fields.h"
#include "views/stories/story_styles.h"
#include "views/stories/story_write_p.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString dotSeparator = QStringLiteral(" \u00B7 ");

} // namespace

// Keeps references to both style sets and the model, so they must outlive the card. The widgets
// are made without a parent and get one through the layouts in the body. The starting arrangement
// must be the wide one, to match m_wide, since setWide does nothing when the flag is unchanged.
StoryCardView::StoryCardView(const Styles &styles, const StoryStyles &stories, ProjectModel &model, StoryWriter write,
                             QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_stories(stories)
    , m_model(model)
    , m_write(std::move(write))
    , m_key(plainLabel(QString()))
    , m_status(new StatusMenu(styles.statusPill))
    , m_note(new ElidingLabel)
    , m_source(new SourceLinkView(stories.sourceLink))
    , m_header(new QVBoxLayout)
    , m_headerRow(new QHBoxLayout)
    , m_grid(new FieldGrid(stories.card.wideWeights, stories.card.gridSpacing, stories.card.gridRowSpacing))
    , m_owner(new SmallMenu(stories.field))
    , m_points(new NumberField(stories.field, QString()))
    , m_sprint(new NumberField(stories.field, QString()))
    , m_epic(new SmallMenu(stories.field))
    , m_release(new ReleaseMenu(stories.field, model))
    , m_progressRow(new LayoutButton)
    , m_progressCaption(plainLabel(tr("Epic progress")))
    , m_progress(new ProgressBar(styles.progress, 0, stories.card.progressHeight))
    , m_progressText(plainLabel(QString()))
    , m_failure(plainLabel(QString()))
    , m_implement(new ImplementButton(styles, model, QString(), StoryMeta()))
    , m_session(new SessionPanel(styles, model))
{
    const StoryCardStyle &s = stories.card;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(s.paddingX, s.paddingY, s.paddingX, s.paddingY);
    layout->setSpacing(s.spacing);

    m_headerRow->setSpacing(s.headerSpacing);
    m_headerRow->addWidget(m_key);
    m_headerRow->addWidget(m_status);
    m_headerRow->addWidget(m_note, 1);
    // With the note hidden or moved out, this space takes the slack and keeps the source link and
    // implement button at the right; a visible note, with stretch 1, takes it instead.
    m_headerRow->addStretch(0);
    m_headerRow->addWidget(m_source);
    m_headerRow->addWidget(m_implement);
    m_header->setSpacing(s.narrowSpacing);
    m_header->addLayout(m_headerRow);
    layout->addLayout(m_header);
    // The note's own width is ignored, so a long note cannot force the card wider.
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *fields = new QWidget;
    fields->setLayout(m_grid);
    m_grid->addWidget(field(tr("Owner"), m_owner));
    m_grid->addWidget(field(tr("Points"), m_points));
    m_grid->addWidget(field(tr("Sprint"), m_sprint));
    m_grid->addWidget(field(tr("Epic"), m_epic));
    m_grid->addWidget(field(tr("Release"), m_release));
    layout->addWidget(fields);

    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(s.headerSpacing);
    progress->addWidget(m_progressCaption);
    m_progress->setMinimumWidth(s.progressMin);
    m_progress->setMaximumWidth(s.progressMax);
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_progressText);
    progress->addStretch(0);
    layout->addWidget(m_progressRow);

    m_failure->setWordWrap(true);
    m_failure->hide();
    layout->addWidget(m_failure);
    m_session->hide();
    layout->addWidget(m_session);

    connect(m_status, &StatusMenu::statusChosen, this,
            [this](const QString &, const QString &status) { edit(StoryEdit::Field::status, status); });
    connect(m_points, &NumberField::save, this, [this](qint64 n) { edit(StoryEdit::Field::points, {}, n); });
    connect(m_sprint, &NumberField::save, this, [this](qint64 n) { edit(StoryEdit::Field::sprint, {}, n); });
    connect(m_release, &ReleaseMenu::releaseChosen, this,
            [this](const QString &, const QString &name) { edit(StoryEdit::Field::release, name); });
    // m_epicId is empty without a matching epic, but refresh hides the row then, so there is
    // nothing to click.
    connect(m_progressRow, &QAbstractButton::clicked, this, [this] { Q_EMIT openRequested(m_epicId); });
    connect(&m_model, &ProjectModel::filesChanged, this, [this](const RowChanges &changes) {
        // The store holds the story as it stands, an edit of this card's included.
        if (changes.reset || changes.inserted.contains(m_id) || changes.updated.contains(m_id))
            m_meta = m_model.files().value(m_id).story.value_or(m_meta);
        // Runs for changes to other files too, because the epic menu and the progress row are
        // built from all of them. If the story is gone from the store, m_meta keeps its last
        // value.
        refresh();
    });
    connect(&m_model, &ProjectModel::versionsChanged, this, &StoryCardView::refresh);
    connect(&m_model, &ProjectModel::factsChanged, this, &StoryCardView::refresh);
    connect(&m_model.coding(), &ProjectCoding::sessionsChanged, this, &StoryCardView::refreshSession);
    CodingStart::onJoin(this, m_model);
    dress();
    refresh();
}

QWidget *StoryCardView::field(const QString &title, QWidget *control)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_stories.card.fieldSpacing);
    layout->addWidget(new FieldLabel(m_stories.field, title));
    layout->addWidget(control);
    return box;
}

void StoryCardView::setStory(const QString &id, const StoryMeta &meta)
{
    m_id = id;
    m_meta = meta;
    refresh();
}

// The profiles supply the names in the owner menu and the member's own profile for the status
// right, so both are worked out again.
void StoryCardView::setPeople(const QHash<QString, Person> &people)
{
    m_people = people;
    m_session->setPeople(people);
    refresh();
}

void StoryCardView::setAccount(const Account *account)
{
    m_implement->setAccount(account);
}

void StoryCardView::setNav(HomeNav nav)
{
    m_implement->setNav(std::move(nav));
}

void StoryCardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CodingStart::ifOnline(m_model);
}

// Runs from refresh, as m_id may have changed, and directly from sessionsChanged. Without a
// session the panel keeps its last content but is hidden.
void StoryCardView::refreshSession()
{
    const std::optional<CodeSession> session = m_model.coding().session(m_id);
    if (session)
        m_session->setSession(*session);
    m_session->setVisible(session.has_value());
}

// The button joins the header row when the card is wide, or when the inner width reaches
// implementInRowFrom: with padding 16 and a threshold of 360, from 392 on. The indexOf tests make
// a repeated call change nothing, and the removal comes first because a widget belongs in one
// layout at a time.
void StoryCardView::placeImplement()
{
    const int inner = width() - 2 * m_stories.card.paddingX;
    const bool inRow = m_wide || inner >= m_stories.card.implementInRowFrom;
    if (inRow && m_headerRow->indexOf(m_implement) < 0) {
        m_header->removeWidget(m_implement);
        m_headerRow->addWidget(m_implement);
    } else if (!inRow && m_header->indexOf(m_implement) < 0) {
        m_headerRow->removeWidget(m_implement);
        m_header->addWidget(m_implement, 0, Qt::AlignLeft);
    }
}

// isHidden reports the label's own hide, not whether the card is on screen, so the answer also
// holds for a card not yet shown.
QString StoryCardView::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

// Points and sprint pass a number, the other fields a text; an empty text is what the Unassigned,
// No epic and cleared release choices send.
void StoryCardView::edit(StoryEdit::Field field, const QString &text, qint64 number)
{
    runStoryEdit(m_write, StoryEdit{m_id, field, text, number}, m_meta.key, m_failure);
}

void StoryCardView::refresh()
{
    const Project &project = m_model.project();
    const std::optional<Member> member = project.member(m_model.meId());
    const QList<Role> roles = member ? member->roles : QList<Role>();
    const bool editable = canEdit(roles);
    const QList<EpicRow> epics = Planning::epics(m_model.files(), m_model.versions());
    // Points into the local list, so it is valid only during this call; the id needed later by the
    // click is copied to m_epicId.
    const EpicRow *epic = nullptr;
    for (const EpicRow &row : epics) {
        // Keys match without regard to case, so a story holding ab-1 finds the epic AB-1; the
        // first match wins.
        if (m_meta.epic && row.key.toLower() == m_meta.epic->toLower()) {
            epic = &row;
            break;
        }
    }

    m_key->setText(m_meta.key);
    m_implement->setStory(m_id, m_meta);
    m_implement->setVisible(editable);
    refreshSession();
    m_status->setStory(m_id, m_meta);
    // Until the member's own profile is in m_people, isMine gets no person to compare the owner
    // with.
    const auto me = m_people.constFind(m_model.meId());
    m_status->setLive(StoryRights::canMoveStatus(
        roles, StoryRights::isMine(m_meta.owner, me == m_people.cend() ? std::nullopt : std::optional(*me))));
    m_note->setText(m_meta.note.value_or(QString()));
    m_note->setVisible(!m_note->text().isEmpty());
    const auto file = m_model.files().constFind(m_id);
    m_source->setSource(file == m_model.files().cend() ? std::nullopt : std::optional(file->source));

    const QString owner = m_model.ownerName(m_meta.owner, m_people);
    m_owner->setTitle(owner.isEmpty() ? tr("Unassigned") : owner);
    m_owner->setEditable(editable);
    // Emptied first, or each refresh would add the choices again.
    m_owner->menu()->clear();
    m_owner->addChoice(tr("Unassigned"), [this] { edit(StoryEdit::Field::owner, QString()); });
    // A member without a known profile is left out, as there is no name to show. The id is
    // captured by value because the iterator ends with this call.
    for (const Member &each : project.members) {
        const auto person = m_people.constFind(each.personId);
        if (person != m_people.cend())
            m_owner->addChoice(person->name, [this, id = person->id] { edit(StoryEdit::Field::owner, id); });
    }

    m_points->setEnabled(editable);
    m_points->setValue(m_meta.points);
    // With sprint 12 running the prompt reads "Backlog · now 12"; without a sprint fact that
    // decodes, just "Backlog".
    const std::optional<ActiveSprint> running = Json::tryDecode<ActiveSprint>(m_model.facts().value(u"sprint"));
    m_sprint->setPrompt(running ? tr("Backlog") + dotSeparator + tr("now %1").arg(running->number)
                                         : tr("Backlog"));
    m_sprint->setEnabled(editable);
    m_sprint->setValue(m_meta.sprint);

    // A matched epic shows key and title, a key without a match shows as stored, and no key shows
    // "No epic".
    m_epic->setTitle(epic ? epic->key + dotSeparator + epic->title : m_meta.epic.value_or(tr("No epic")));
    m_epic->setEditable(editable);
    m_epic->menu()->clear();
    m_epic->addChoice(tr("No epic"), [this] { edit(StoryEdit::Field::epic, QString()); });
    for (const EpicRow &row : epics)
        m_epic->addChoice(row.key + dotSeparator + row.title, [this, key = row.key] { edit(StoryEdit::Field::epic, key); });

    m_release->setRelease(m_id, m_meta.release, epic ? epic->release : std::nullopt);
    m_release->setEditable(editable);

    m_epicId = epic ? epic->id : QString();
    m_progressRow->setVisible(epic != nullptr);
    if (epic) {
        // The count feeds the text only; the percentage comes ready in the row. A pct of 40 with 2
        // of 5 done reads "40% · 2/5 stories".
        const auto done = std::count_if(epic->stories.cbegin(), epic->stories.cend(),
                                        [](const StoryRow &story) { return story.meta.status == u"done"; });
        m_progress->setPct(int(epic->pct));
        m_progressText->setText(QStringLiteral("%1% · %2/%3 stories").arg(epic->pct).arg(done).arg(epic->stories.size()));
    }
}

void StoryCardView::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    m_grid->setWeights(wide ? m_stories.card.wideWeights : m_stories.card.narrowWeights);
    if (wide) {
        m_header->removeWidget(m_note);
        // Index 2 is right after key and status, the place the constructor gave the note.
        m_headerRow->insertWidget(2, m_note, 1);
    } else {
        m_headerRow->removeWidget(m_note);
        m_header->addWidget(m_note);
    }
    m_note->setWordWrap(!wide);
    m_note->setSizePolicy(wide ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StoryCardView::resizeEvent(QResizeEvent *event)
{
    // wideFrom is compared with the width inside the padding: with 520 and padding 16 the card
    // turns wide at 552. setWide must come first, since placeImplement reads m_wide and adds the
    // button below the note that setWide has just moved.
    setWide(event->size().width() - 2 * m_stories.card.paddingX >= m_stories.card.wideFrom);
    placeImplement();
    QWidget::resizeEvent(event);
}

void StoryCardView::paintEvent(QPaintEvent *)
{
    paintCardPanel(this, m_stories.card);
}

void StoryCardView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        dress();
    QWidget::changeEvent(event);
}

void StoryCardView::dress()
{
    const StoryCardStyle &s = m_stories.card;
    dressLabel(m_key, s.keyFont, s.key);
    dressLabel(m_note, s.noteFont, s.note);
    dressLabel(m_progressCaption, s.smallFont, s.muted);
    dressLabel(m_progressText, s.smallFont, s.muted);
    dressLabel(m_failure, s.smallFont, s.failure);
}
