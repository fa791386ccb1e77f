/*
 * Shows a project's stories as one card per epic plus one for stories under none, and creates new
 * ones from a row typed in place. Model changes, search text, filter chips, folding and resizes
 * lead through m_refresh to refresh(), which derives the rows again if the model changed, filters
 * them and hands them to the cards; the cards themselves are rebuilt only when the list of groups
 * changes. New items go through commitAdd() to the outbox, and m_kept ties the failure sentence to
 * a write still waiting there, so that outbox signals can replace or clear it.
 */
#include "views/planning/backlog_view.h"

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/error_text.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/tree_edits.h"
#include "core/planning/backlog_figures.h"
#include "core/planning/planning.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/layouts/flow_layout.h"
#include "views/planning/backlog_card.h"
#include "views/planning/filter_chip.h"
#include "views/planning/new_story_row.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/story_table.h"
#include "views/project/project_refresh.h"
#include "views/stories/progress_bar.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Stands among epic keys in m_groups and m_closed, so it must differ from every epic key.
const QString looseGroup = QStringLiteral("$loose");

// Runs on after commitAdd() has returned, so the strings and the callback are taken by value and
// live in the coroutine's frame. The model is held by reference and must outlive the request.
QCoro::Task<> createItem(ProjectModel &model, QString kind, QString title, std::optional<QString> epic,
                         QPointer<BacklogView> view,
                         std::function<void(const QString &id, const QString &failure, bool kept)> done)
{
    QString id;
    QString failure;
    bool kept = false;
    try {
        id = co_await ProjectEdits::of(model).tree().createStory(kind, title, epic, 0);
    } catch (const Outbox::Kept &error) {
        failure = error.message();
        kept = true;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The view may have been destroyed during the await. The callback captures its raw pointer, so
    // it runs only while the QPointer still holds.
    if (view)
        done(id, failure, kept);
}

//! Whether \a outbox holds a new node of the tree.
bool keepsNewFile(const Outbox &outbox)
{
    const QList<Outbox::Entry> pending = outbox.pending();
    return std::any_of(pending.cbegin(), pending.cend(),
                       [](const Outbox::Entry &entry) { return entry.kind == Outbox::Kind::file; });
}

} // namespace

// Members are initialised in the order the header declares them: m_style comes before the widgets
// built from it, and m_refresh last, because its callback touches nearly all the others. Widgets
// made here without a parent get one when their layout is installed on m_page or joined to the
// page's column.
BacklogView::BacklogView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : QWidget(parent), m_model(model), m_account(account), m_theme(theme),
      m_style(BacklogStyle::build(theme.styles(), theme.area<StoryStyles>())),
      m_scroll(new QScrollArea(this)), m_page(new QWidget), m_title(plainLabel(tr("Backlog"))), m_hint(plainLabel({})),
      m_newEpic(new PushButton(theme.styles().quiet, tr("New epic"))),
      m_progress(new ProgressBar(theme.styles().progress, 0, 6)), m_search(new QLineEdit), m_failure(plainLabel({})),
      m_retry(new PushButton(theme.styles().quiet, tr("Retry"))),
      m_addRow(new NewStoryRow(m_style, theme.styles())), m_empty(plainLabel({})), m_cards(new QVBoxLayout),
      m_newStory(new PushButton(theme.styles().quiet, tr("New story"))),
      m_refresh(new ProjectRefresh(model, {planKinds}, [this](const FileChanges &changes) { refresh(changes); }, this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // contentWidth() repeats this limit, so the two must change together.
    m_page->setMaximumWidth(m_style.maxWidth);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page's controls take the keyboard and scroll into view; the page is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar coming or going changes the width the rows are laid out for.
    m_scroll->viewport()->installEventFilter(this);
    // Lets the background filled by paintEvent() show through the scroll area and the page, also
    // beside the page where the view is wider than its maximum.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(m_style.page.margin, m_style.page.margin, m_style.page.margin, m_style.page.margin);
    column->setSpacing(m_style.spacing);

    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_hint);
    m_hint->setWordWrap(true);
    m_header->addLayout(heading, 1);
    m_header->addWidget(m_newEpic, 0, Qt::AlignTop);
    column->addLayout(m_header);

    m_progress->setMaximumWidth(420);
    column->addWidget(m_progress);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *all = new FilterChip(m_style, tr("All"), std::nullopt, chips);
    connect(all, &QAbstractButton::clicked, this, [this] { setFilter(std::nullopt); });
    m_chips.append(all);
    // refresh() finds a status's chip at value + 1, after "All" at 0, so allCases() must run in
    // value order from 0. The dots array has five entries and at() throws for a value past them.
    for (const StoryStatus::Value value : StoryStatus::allCases()) {
        const StoryStatus status(value);
        auto *chip = new FilterChip(m_style, status.label(), m_style.dots.at(value), chips);
        const QString raw = status.rawValue();
        connect(chip, &QAbstractButton::clicked, this, [this, raw] { setFilter(raw); });
        m_chips.append(chip);
    }
    for (FilterChip *chip : std::as_const(m_chips))
        flow->addWidget(chip);
    m_filterRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_filterRow->setSpacing(12);
    m_filterRow->addWidget(chips, 1);
    m_filterRow->addWidget(m_search, 0, Qt::AlignTop);
    m_search->setPlaceholderText(tr("Search key, title, owner"));
    m_search->setAccessibleName(tr("Search the backlog"));
    m_search->setClearButtonEnabled(true);
    // Deferred, so several edits within one event-loop turn cost one recomputation.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_refresh->later(); });
    column->addLayout(m_filterRow);

    m_failure->setWordWrap(true);
    m_failure->hide();
    m_retry->hide();
    auto *failureRow = new QHBoxLayout;
    failureRow->setSpacing(12);
    failureRow->addWidget(m_failure, 1);
    failureRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addLayout(failureRow);
    connect(m_retry, &QAbstractButton::clicked, this, [this] { ProjectEdits::of(m_model).outbox().flush(); });
    Outbox &outbox = ProjectEdits::of(model).outbox();
    connect(&outbox, &Outbox::pendingChanged, this, &BacklogView::followOutbox);
    // A new story or epic sent again after an outage and refused says so here.
    connect(&outbox, &Outbox::refused, this, [this](const QString &, const QString &message) {
        // The outbox also carries other writes; a refusal is shown only while the sentence on
        // display is about a kept one. Showing it resets m_kept, so followOutbox() doesn't clear
        // the refusal afterwards.
        if (m_kept)
            showFailure(message);
    });
    m_addRow->hide();
    connect(m_addRow, &NewStoryRow::committed, this, &BacklogView::commitAdd);
    connect(m_addRow, &NewStoryRow::cancelled, m_addRow, &QWidget::hide);
    column->addWidget(m_addRow);
    m_empty->setText(tr("Nothing in the backlog yet. Ask Vantoly to write stories from the PRD, or connect Jira and "
                        "have it bring the work in. Epics and stories live in planning/."));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 24, 0, 24);
    column->addWidget(m_empty);
    m_cards->setSpacing(m_style.spacing);
    column->addLayout(m_cards);
    column->addWidget(m_newStory, 0, Qt::AlignLeft);
    column->addStretch(1);

    // No value asks for a new epic, while an empty string asks for a story under no epic; the two
    // must not be merged.
    connect(m_newEpic, &QAbstractButton::clicked, this, [this] { openAdd(std::nullopt); });
    connect(m_newStory, &QAbstractButton::clicked, this, [this] { openAdd(QString()); });

    connect(&account, &Account::peopleChanged, this, [this] { m_refresh->later(); });
    connect(&theme, &Theme::appearanceChanged, this, [this] {
        m_style = BacklogStyle::build(m_theme.styles(), m_theme.area<StoryStyles>());
        dress();
    });
    dress();
    // The first pass derives the rows whatever changes it is given, as m_derived starts false.
    m_refresh->now();
}

QString BacklogView::hint() const
{
    return m_hint->text();
}

int BacklogView::percent() const
{
    return m_progress->pct();
}

QString BacklogView::failure() const
{
    // Asks whether the label itself was hidden, not whether it is on screen, so the answer also
    // holds before the window is shown.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

bool BacklogView::isEmptyShown() const
{
    return !m_empty->isHidden();
}

// The layout is the only record of the cards. The cast relies on nothing but BacklogCard widgets
// being added to m_cards.
QList<BacklogCard *> BacklogView::cards() const
{
    QList<BacklogCard *> cards;
    for (int i = 0; i < m_cards->count(); ++i)
        cards.append(static_cast<BacklogCard *>(m_cards->itemAt(i)->widget()));
    return cards;
}

void BacklogView::dress()
{
    // Labels draw with WindowText and the line edit with Text, so setting both roles serves either
    // kind of widget.
    const auto paint = [](QWidget *widget, const QFont &font, const QColor &color) {
        widget->setFont(font);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    };
    paint(m_title, m_style.page.title, m_style.page.ink);
    paint(m_hint, m_style.page.hint, m_style.page.muted);
    paint(m_failure, m_style.page.hint, m_style.page.failure);
    paint(m_empty, m_style.page.hint, m_style.page.muted);
    paint(m_search, m_style.search, m_style.page.ink);
    m_search->setFixedHeight(28);
    update();
    m_page->update();
}

// The width inside the page's margins. With a viewport of 1300 and a margin of 20, it is min(1300,
// 1080) - 40 = 1040. A very narrow viewport can make it negative.
int BacklogView::contentWidth() const
{
    return std::min(m_scroll->viewport()->width(), m_style.maxWidth) - 2 * m_style.page.margin;
}

void BacklogView::refresh(const FileChanges &changes)
{
    // Only a change of the model drops the derived rows; a pass for a search, filter, fold or
    // resize reuses them.
    if (changes.all || !changes.ids.isEmpty())
        m_derived = false;
    if (!m_derived) {
        m_stories = Planning::stories(m_model.files(), m_model.versions());
        m_epics = Planning::epics(m_model.files(), m_model.versions());
        m_derived = true;
    }
    const QList<StoryRow> &stories = m_stories;
    const QList<EpicRow> &epics = m_epics;
    const QList<StoryRow> loose = BacklogFigures::loose(stories, epics);
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    const bool editor = canEdit(member ? member->roles : QList<Role>{});
    const int width = contentWidth();

    m_hint->setText(BacklogFigures::hint(stories, epics.size(), m_model.fact<ActiveSprint>(QStringLiteral("sprint"))));
    m_progress->setPct(int(BacklogFigures::percent(stories)));
    m_chips[0]->setCount(stories.size());
    m_chips[0]->setOn(!m_filter);
    for (const StoryStatus::Value value : StoryStatus::allCases()) {
        const QString raw = StoryStatus(value).rawValue();
        m_chips[value + 1]->setCount(BacklogFigures::countWithStatus(stories, raw));
        m_chips[value + 1]->setOn(m_filter == raw);
    }
    // At 640 and wider the search field sits beside the chips at 220; at 639 it goes below them
    // and takes the full width, held at 0 or more since contentWidth() can be negative.
    m_filterRow->setDirection(width >= 640 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_search->setFixedWidth(width >= 640 ? 220 : std::max(width, 0));
    m_newEpic->setVisible(editor);
    PlanningStyle::placeHeaderAction(m_header, m_title, m_hint, m_newEpic, width);
    // An empty project shows the explanation instead of this button, leaving "New epic" as an
    // editor's way to begin.
    m_newStory->setVisible(editor && !(epics.isEmpty() && stories.isEmpty()));
    m_empty->setVisible(epics.isEmpty() && stories.isEmpty());

    const QString query = m_search->text();
    const QHash<QString, Person> people = m_account.people();
    const auto ownerName = [&](const QString &owner) { return m_model.ownerName(owner, people); };
    const auto passing = [&](const auto &rows) {
        QList<StoryRow> kept;
        for (const StoryRow &story : rows) {
            if (BacklogFigures::matches(story, m_filter, query, ownerName))
                kept.append(story);
        }
        return kept;
    };
    // Groups come from all epics, not from those with passing rows, so a filter never removes a
    // card; the epic's card is told that a filter is on and may have left it without rows.
    const bool filtering = m_filter || !query.isEmpty();

    // The cards stay while the groups they stand for do; a search, a filter or a change
    // to a story then updates only the cards whose rows change.
    QStringList groups;
    for (const EpicRow &epic : epics)
        groups.append(epic.key);
    if (!loose.isEmpty())
        groups.append(looseGroup);
    // Read before any card is deleted and set again at the end, so a rebuild keeps the reader's
    // place as far as the scroll bar's range allows.
    const int scroll = m_scroll->verticalScrollBar()->value();
    if (groups != m_groups) {
        while (QLayoutItem *item = m_cards->takeAt(0)) {
            // A layout item doesn't own its widget, so both are deleted, the widget first while
            // the item can still name it.
            delete item->widget();
            delete item;
        }
        for (const QString &group : std::as_const(groups)) {
            auto *made = new BacklogCard(m_style, m_theme.styles(), m_model, m_account, m_page);
            connect(made, &BacklogCard::openRequested, this, &BacklogView::openRequested);
            connect(made->table(), &StoryTable::openRequested, this, &BacklogView::openRequested);
            connect(made->table(), &StoryTable::failed, this,
                    [this](const QString &sentence) { showFailure(sentence); });
            // Captures the group's key rather than the card, as the folded state is kept by key
            // and outlives the card.
            connect(made, &BacklogCard::toggleRequested, this, [this, group] { toggle(group); });
            connect(made, &BacklogCard::addRequested, this, [this](const QString &epicKey) { openAdd(epicKey); });
            m_cards->addWidget(made);
        }
        m_groups = groups;
    }
    const QList<BacklogCard *> shown = cards();
    // Card i belongs to epic i because groups was filled in this order and the cards were made
    // from it; the loose card, if there is one, is last.
    for (qsizetype i = 0; i < epics.size(); ++i) {
        const EpicRow &epic = epics.at(i);
        shown[i]->setEpic(epic, passing(epic.stories), !m_closed.contains(epic.key), filtering, editor, width);
    }
    if (!loose.isEmpty())
        shown.last()->setLoose(loose.size(), passing(loose), !m_closed.contains(looseGroup), width);
    // A child created under a parent that is already visible stays hidden until shown. Doing it
    // here means a new card has its rows before it appears.
    for (BacklogCard *made : shown)
        made->show();
    m_scroll->verticalScrollBar()->setValue(scroll);
}

void BacklogView::setFilter(const std::optional<QString> &filter)
{
    m_filter = filter;
    m_refresh->now();
}

void BacklogView::toggle(const QString &group)
{
    // remove() returns true if the group was closed, and that opens it; otherwise it is closed
    // now. Groups not in the set are open, so new epics start open.
    if (!m_closed.remove(group))
        m_closed.insert(group);
    // Deferred so that the card's signal returns before a refresh, which may delete cards, runs.
    m_refresh->later();
}

void BacklogView::openAdd(const std::optional<QString> &epic)
{
    m_addRow->show();
    m_addRow->setEpic(epic);
}

void BacklogView::commitAdd(const std::optional<QString> &epic, const QString &title)
{
    m_addRow->hide();
    // Starts afresh: until this or a later write is reported as kept, outbox signals leave the
    // failure line alone.
    m_kept = false;
    m_failure->hide();
    m_retry->hide();
    // No value gives kind "epic" with no parent; "" gives "story" with no parent; "AB-1" gives
    // "story" under AB-1.
    const QString kind = epic ? QStringLiteral("story") : QStringLiteral("epic");
    const std::optional<QString> into = epic && !epic->isEmpty() ? epic : std::nullopt;
    // The view is passed as the guard for the callback's captured this. The returned task isn't
    // awaited, so the outcome arrives only through the callback.
    createItem(m_model, kind, title, into, this, [this](const QString &id, const QString &failure, bool kept) {
        // The sentence says whether the new row is kept to be sent or was refused and removed.
        if (!failure.isEmpty())
            showFailure(failure, kept);
        else
            Q_EMIT openRequested(id);
    });
}

void BacklogView::showFailure(const QString &sentence, bool kept)
{
    // Set on each call, so a later failure that isn't kept also hides Retry and ends the watch on
    // the outbox.
    m_kept = kept;
    m_failure->setText(sentence);
    m_failure->show();
    m_retry->setVisible(kept);
}

// Runs on every change of the outbox. It looks for any waiting new file, not one in particular, so
// with two of them kept the sentence stays until both have left.
void BacklogView::followOutbox()
{
    // Once what was kept is on the server, its sentence goes.
    if (!m_kept || keepsNewFile(ProjectEdits::of(m_model).outbox()))
        return;
    m_kept = false;
    m_failure->hide();
    m_retry->hide();
}

void BacklogView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_refresh->later();
}

bool BacklogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_refresh->later();
    // Only observes the resize; passing it on lets the viewport handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void BacklogView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.page.background);
}
