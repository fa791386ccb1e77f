/*
 * Turns the project's files, versions and facts into one sideways row: the new-release form, a
 * column for each upcoming release, the card of unscheduled epics and the card of released
 * releases. Data takes one path, refresh(), which updates the cached stories, recomputes the
 * roadmap if one of its inputs changed, and then brings the widgets into line. Edits go out
 * through m_run and show once a refresh reads the changed model. A new style or a changed planner
 * role drops the built columns and cards, while the form is made once and stays.
 */
#include "views/planning/roadmap_view.h"

#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/planning/planning.h"
#include "core/planning/release_figures.h"
#include "core/project/project_model.h"
#include "core/text/localized_compare.h"
#include "core/text/texts_p.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/controls/side_scroll.h"
#include "views/forms/text_input.h"
#include "views/planning/epic_tile.h"
#include "views/layouts/followed_rows.h"
#include "views/planning/release_column.h"
#include "views/planning/schedule_cards_p.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int cardPadding = 14;
//! The least room between a released release's day and its figures beyond the row's
//! spacing: a flexible space of 4 with 8 on either side, 20 in all.
constexpr int releasedGap = 12;

} // namespace

RoadmapView::RoadmapView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : SchedulePage(model, account, theme, tr("Roadmap"), tr("New release"), 16, parent), m_run(runner()),
      m_rowPage(new QWidget), m_row(new QHBoxLayout(m_rowPage)),
      m_columnRow(new QHBoxLayout), m_tail(new QHBoxLayout), m_form(nullptr),
      m_formName(new TextInput(m_style.field)), m_formDate(new QDateEdit),
      m_formAdd(new PushButton(theme.styles().limeSmall, tr("Add"))), m_collator(localizedStandardCollator())
{
    // As high as its cards: the page scrolls down, this row only sideways.
    m_row->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 8);
    m_row->setSpacing(14);
    m_row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column()->addWidget(new SideScroll(m_rowPage, Qt::transparent, 0));

    // The new-release form stays while the rows change around it.
    auto *form = new ScheduleCard(m_style, ScheduleCard::Look::form);
    m_form = form;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    fields->setSpacing(10);
    fields->addWidget(styledLabel(tr("New release"), m_style.columnTitle, m_style.page.ink));
    m_formName->setPlaceholderText(tr("Name, e.g. v1.0"));
    fields->addWidget(m_formName);
    auto *target = new QHBoxLayout;
    auto *targetLabel = styledLabel(tr("Target"), m_style.body, m_style.page.ink);
    targetLabel->setBuddy(m_formDate);
    target->addWidget(targetLabel);
    m_formDate->setCalendarPopup(true);
    m_formDate->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    m_formDate->setFont(m_style.body);
    m_formDate->setDate(QDate::currentDate().addDays(30));
    target->addWidget(m_formDate, 1);
    fields->addLayout(target);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_formAdd);
    auto *cancel = new PushButton(m_style.quiet, tr("Cancel"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    fields->addLayout(buttons);
    // Hidden before it enters the row, so the page opens without it until "New release" is
    // clicked.
    form->hide();
    m_row->addWidget(form, 0, Qt::AlignTop);
    // The columns and the two closing cards get a nested row each, so columns can come and go
    // without regard to the form before them or the cards after them.
    for (QHBoxLayout *part : {m_columnRow, m_tail}) {
        part->setSpacing(m_row->spacing());
        part->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_row->addLayout(part);
    }
    // Set by hand because textChanged isn't emitted for the field's initial empty text.
    m_formAdd->setEnabled(false);
    connect(m_formName, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_formAdd->setEnabled(!Texts::trimmedOfSpacesAndTabs(text).isEmpty());
    });
    // Return reaches add() even while the Add button is disabled, so add() has to check for a
    // blank name itself.
    connect(m_formName, &QLineEdit::returnPressed, this, &RoadmapView::add);
    connect(m_formAdd, &QAbstractButton::clicked, this, &RoadmapView::add);
    connect(cancel, &QAbstractButton::clicked, this, &RoadmapView::closeForm);
    connect(action(), &QAbstractButton::clicked, this, [this] {
        // Clearing the name also disables Add through textChanged if there was any text. The day
        // is left as last picked; it starts 30 days after the page was built.
        m_formName->clear();
        m_form->show();
        m_formName->setFocus();
    });

    // Comes last, since refresh() works on the form and the rows set up above.
    refreshNow();
}

// The note is null until showUnscheduled() has built its card, and again after dropAll().
QString RoadmapView::unscheduledNote() const
{
    return m_unscheduledNote && !m_unscheduledNote->isHidden() ? m_unscheduledNote->text() : QString();
}

// One entry per released release, holding its figures only, without the name, day or note.
QStringList RoadmapView::releasedLines() const
{
    QStringList lines;
    for (const QLabel *line : m_releasedLines)
        lines.append(line->text());
    return lines;
}

bool RoadmapView::isFormShown() const
{
    return !m_form->isHidden();
}

// m_planned catches a file that was in the last roadmap, even if it has since been deleted or
// stopped being a story; the lookup in the model catches one that has just become a story. The set
// must still describe the previous roadmap here, so refresh() asks before rebuilding it.
bool RoadmapView::touchesPlan(const QSet<QString> &ids) const
{
    return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) {
        if (m_planned.contains(id))
            return true;
        const auto file = m_model.files().constFind(id);
        return file != m_model.files().cend() && file->story;
    });
}

void RoadmapView::refresh(const FileChanges &changes)
{
    const QString today = Days::today();
    const bool planChanged = changes.all || touchesPlan(changes.ids);
    // A full change reads the stories anew; otherwise the kept list is brought up to date for the
    // changed ids alone. If the change doesn't touch the plan, the list stays as it is.
    if (changes.all)
        m_stories = Planning::stories(m_model.files(), m_model.versions());
    else if (planChanged)
        Planning::followStories(m_stories, m_model.files(), m_model.versions(), changes.ids, m_collator);
    // The day is an input like the files: the first refresh after midnight recomputes the
    // forecasts even if no file or fact has changed.
    if (planChanged || m_model.facts() != m_facts || today != m_today) {
        m_facts = m_model.facts();
        m_today = today;
        m_roadmap = Planning::releases(m_model.files(), m_model.versions(), m_facts, m_stories, today);
        // Rebuilt whole with the roadmap, so ids that have left it are forgotten.
        m_planned.clear();
        for (const StoryRow &story : std::as_const(m_roadmap.loose))
            m_planned.insert(story.id);
        for (const ReleaseRow &row : std::as_const(m_roadmap.rows)) {
            for (const StoryRow &story : row.stories)
                m_planned.insert(story.id);
            for (const EpicRow &epic : row.epics)
                m_planned.insert(epic.id);
        }
        for (const EpicRow &epic : std::as_const(m_roadmap.unscheduled))
            m_planned.insert(epic.id);
    }

    // From here on everything runs on each refresh, even when the roadmap was kept, because the
    // viewport's width and the planner role can change without it.
    QList<ReleaseRow> upcoming;
    QList<ReleaseRow> released;
    QStringList names;
    for (const ReleaseRow &row : std::as_const(m_roadmap.rows)) {
        (row.record.state == QLatin1String("released") ? released : upcoming).append(row);
        // Names are gathered from released and upcoming releases alike, in roadmap order.
        names.append(row.record.name);
    }
    const bool planner = isPlanner();
    const int width = ReleaseFigures::columnWidth(scroll()->viewport()->width());

    setHint(ReleaseFigures::summary(upcoming.size(), m_roadmap.unscheduled.size(), m_roadmap.velocity.perSprint));
    placeHeader(scroll()->viewport()->width() - 2 * m_style.page.margin, planner);
    // Closes a form left open by someone who is no longer a planner.
    if (!planner)
        m_form->hide();
    m_form->setFixedWidth(width);
    // Columns and tiles take the planner role when they are built and can't change it, so a new
    // role means building them anew. This has to come before followRows(), which would otherwise
    // keep the old ones.
    if (planner != m_planner)
        dropAll();
    m_planner = planner;

    // Columns and tiles stay by release and epic and change in place.
    for (ReleaseColumn *column : std::as_const(m_columns))
        column->setNames(names);
    followRows(*m_columnRow, m_columns, upcoming, [&](const ReleaseRow &row) {
        auto *column = new ReleaseColumn(m_style, m_theme.styles(), m_model, m_account, m_run, row, names, planner, width);
        connect(column, &ReleaseColumn::openRequested, this, &RoadmapView::openRequested);
        return column;
    }, {.alignment = Qt::AlignTop});
    // Kept columns still have the width of an earlier viewport.
    for (ReleaseColumn *column : std::as_const(m_columns))
        column->setFixedWidth(width);
    showUnscheduled(m_roadmap.unscheduled, names, planner, width);
    // Unlike the columns, this card is replaced as a whole as soon as one of its rows differs.
    // With no released release m_released stays null, so the block runs on each refresh but builds
    // nothing.
    if (!m_released || released != m_releasedRows) {
        if (m_released) {
            // deleteLater() waits for the event loop, and until then a visible old card would take
            // up room beside the new one.
            m_released->hide();
            m_released->deleteLater();
        }
        // Emptied before releasedCard() runs, since that appends the new labels to this list; the
        // old labels go with their card.
        m_releasedLines.clear();
        // The card is 20 narrower than a column, so a column width of 300 gives 280.
        m_released = released.isEmpty() ? nullptr : releasedCard(released, width - 20);
        if (m_released)
            m_tail->addWidget(m_released, 0, Qt::AlignTop);
        m_releasedRows = released;
    }
    if (m_released)
        m_released->setFixedWidth(width - 20);
}

void RoadmapView::restyle()
{
    dropAll();
}

// Forgets each pointer into the dropped widgets as well, since tiles and labels are deleted with
// the card that holds them. The null m_unscheduled and m_released are what make the next refresh
// build those cards again.
void RoadmapView::dropAll()
{
    QList<QWidget *> built{m_columns.cbegin(), m_columns.cend()};
    built << m_unscheduled << m_released;
    for (QWidget *widget : std::as_const(built)) {
        // Either card may be null, before the first refresh or when nothing has been released.
        if (!widget)
            continue;
        widget->hide();
        widget->deleteLater();
    }
    m_columns.clear();
    m_unscheduled = m_released = nullptr;
    m_unscheduledColumn = nullptr;
    m_unscheduledNote = nullptr;
    m_unscheduledTiles.clear();
    m_releasedLines.clear();
    m_releasedRows.clear();
}

EpicTile *RoadmapView::tile(const EpicRow &epic, const QStringList &names, bool planner)
{
    auto *tile = new EpicTile(m_style, m_theme.styles(), m_model, m_account, m_run, epic, names, planner);
    connect(tile, &EpicTile::openRequested, this, &RoadmapView::openRequested);
    return tile;
}

// Builds the card on the first call after construction or dropAll(), and later only updates its
// width, tiles and note.
void RoadmapView::showUnscheduled(const QList<EpicRow> &epics, const QStringList &names, bool planner, int width)
{
    if (!m_unscheduled) {
        auto *card = new ScheduleCard(m_style, ScheduleCard::Look::dashed);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        layout->setSpacing(12);
        auto *heading = new QVBoxLayout;
        heading->setSpacing(2);
        heading->addWidget(styledLabel(tr("Not scheduled"), m_style.columnTitle, m_style.page.ink));
        heading->addWidget(styledLabel(tr("Epics that aren't in a release yet"), m_style.small, m_style.page.muted));
        layout->addLayout(heading);
        m_unscheduledColumn = new QVBoxLayout;
        m_unscheduledColumn->setSpacing(layout->spacing());
        layout->addLayout(m_unscheduledColumn);
        m_unscheduledNote = styledLabel(tr("Every epic is in a release."), m_style.message, m_style.page.muted);
        layout->addWidget(m_unscheduledNote);
        m_unscheduled = card;
        // Inserted in front, so it stands left of the released card whichever of them was built
        // first.
        m_tail->insertWidget(0, card, 0, Qt::AlignTop);
    }
    m_unscheduled->setFixedWidth(width);
    // Only kept tiles need this; those made below get the names from tile().
    for (EpicTile *tile : std::as_const(m_unscheduledTiles))
        tile->setNames(names);
    followRows(*m_unscheduledColumn, m_unscheduledTiles, epics,
               [&](const EpicRow &epic) { return tile(epic, names, planner); });
    m_unscheduledNote->setVisible(epics.isEmpty());
}

// Besides returning the card, it appends each figures label to m_releasedLines, so the caller must
// have emptied that list.
QWidget *RoadmapView::releasedCard(const QList<ReleaseRow> &released, int width)
{
    auto *card = new ScheduleCard(m_style, ScheduleCard::Look::plain);
    card->setFixedWidth(width);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(tr("Released"), m_style.cardTitle, m_style.page.muted));
    // Lowers the small labels to the name's baseline: ascents of 15 and 11 give a top margin of 4.
    // It is zero if the small font is the taller one.
    const int smallDrop = std::max(0, QFontMetrics(m_style.releasedName).ascent() - QFontMetrics(m_style.small).ascent());
    for (const ReleaseRow &row : released) {
        auto *entry = new QVBoxLayout;
        entry->setSpacing(2);
        // The name with its day beside it, the figures at the far end, on one baseline.
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *name = new ElidingLabel(row.record.name);
        dressLabel(name, m_style.releasedName, m_style.page.ink);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel *day = styledLabel(Days::shortLabel(row.record.date), m_style.small, m_style.page.muted);
        QLabel *figures = styledLabel(ReleaseFigures::releasedLine(row), m_style.small, m_style.page.muted);
        for (QLabel *small : {day, figures}) {
            small->setContentsMargins(0, smallDrop, 0, 0);
            // Holding day and figures at their full width makes the eliding name give way when the
            // row is tight. The margin is set first so that the size hint is taken with it.
            small->setMinimumWidth(small->sizeHint().width());
        }
        line->addWidget(day, 0, Qt::AlignTop);
        // A box layout doesn't count spacing around an empty spacer, so day and figures are at
        // least 12 + 8 = 20 apart, and spare width goes here.
        line->addSpacerItem(new QSpacerItem(releasedGap, 0, QSizePolicy::Expanding));
        line->addWidget(figures, 0, Qt::AlignTop);
        entry->addLayout(line);
        m_releasedLines.append(figures);
        if (row.record.note) {
            QLabel *note = styledLabel(*row.record.note, m_style.message, m_style.text2);
            note->setWordWrap(true);
            entry->addWidget(note);
        }
        layout->addLayout(entry);
    }
    return card;
}

void RoadmapView::closeForm()
{
    // The keyboard goes back to the button that opened the form, not on to the next stop
    // after the form (the first column's date button).
    if (m_form->isAncestorOf(QApplication::focusWidget()) && !action()->isHidden())
        action()->setFocus(Qt::OtherFocusReason);
    // Hidden only after focus has moved, because hiding a focused field makes Qt pass the focus on
    // by itself.
    m_form->hide();
}

void RoadmapView::add()
{
    const QString name = Texts::trimmedOfSpacesAndTabs(m_formName->text());
    // The form closes for a blank name too. The name was read beforehand, and the day can still be
    // read below, since hiding the form doesn't change its fields.
    closeForm();
    if (name.isEmpty())
        return;
    // Adding uses the same updateRelease() call that the columns use to change a release, here
    // with just a name and a day.
    m_run(ProjectEdits::of(m_model).planning().updateRelease(name, std::nullopt, Days::iso(m_formDate->date()), std::nullopt,
                                                       std::nullopt),
          tr("Couldn't add %1").arg(name));
}

