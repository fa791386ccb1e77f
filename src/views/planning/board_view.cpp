/*
 * Keeps the columns in step with the project model and starts the moves the user asks for. Model
 * changes arrive through m_refresh at refresh(), which either rebuilds all columns or places just
 * the changed stories, then updates the texts. Keys and menus reach move() through a column's
 * signal, drops through its callback; move() starts a coroutine and places no card itself. The
 * card shows up in its new column with a later refresh, where follow() hands it the focus if
 * m_following names it.
 */
#include "views/planning/board_view.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/story_moves.h"
#include "core/models/board_column_model.h"
#include "core/planning/backlog_figures.h"
#include "core/planning/board_figures.h"
#include "core/planning/planning.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "core/text/localized_compare.h"
#include "views/controls/label_p.h"
#include "views/controls/side_scroll.h"
#include "views/planning/board_column.h"
#include "views/stories/story_styles.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Strings and people are taken by value because the coroutine may go on after its caller has
// returned; the model is a reference and must outlive it. Nobody awaits the task, so errors are
// caught here and become a sentence on the label.
QCoro::Task<> moveStory(ProjectModel &model, QString fileId, QString status, QHash<QString, Person> people,
                        QPointer<QLabel> failure)
{
    // Read before the wait, while the file is as the user saw it; an unknown file gives an empty
    // key.
    const QString key = model.files().value(fileId).story.value_or(StoryMeta{}).key;
    QString sentence;
    try {
        co_await StoryMoves(model).move(fileId, status, people);
        co_return;
    } catch (const std::exception &error) {
        sentence = BoardFigures::moveFailed(key, errorMessage(error));
    }
    // The view and its label may have been destroyed during the wait; the QPointer is null then.
    if (failure) {
        failure->setText(sentence);
        failure->show();
    }
}

} // namespace

BoardView::BoardView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : QWidget(parent), m_model(model), m_account(account), m_theme(theme),
      m_style(BoardStyle::build(theme.styles(), theme.area<StoryStyles>())),
      m_title(plainLabel({})), m_hint(plainLabel({})), m_failure(plainLabel({})), m_scroll(new QScrollArea(this)),
      m_refresh(new ProjectRefresh(model, {planKinds}, [this](const FileChanges &changes) { refresh(changes); }, this)),
      m_collator(localizedStandardCollator())
{
    // The page scrolls down; the row of columns scrolls sideways within it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    auto *page = new QWidget;
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes from the page straight to the cards; the scrollers follow it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, m_style.page.margin, 0, m_style.page.margin);
    column->setSpacing(m_style.spacing);
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 0);
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_hint);
    heading->addWidget(m_failure);
    m_hint->setWordWrap(true);
    m_failure->setWordWrap(true);
    m_failure->hide();
    column->addLayout(heading);

    auto *row = new QWidget;
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 8);
    columns->setSpacing(m_style.columnSpacing);
    columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The columns are appended in the order of the statuses, and a status value later serves as
    // the index into m_columns. Both orders must stay the same, or cards land in the wrong column.
    for (const StoryStatus::Value value : StoryStatus::allCases()) {
        const QString raw = StoryStatus(value).rawValue();
        auto *board = new BoardColumn(m_style, value, [this, raw](const QStringList &texts) { return drop(texts, raw); }, row);
        connect(board, &BoardColumn::openRequested, this, &BoardView::openRequested);
        // Only moves asked for by key or menu are followed. A dropped card comes in through drop()
        // and doesn't pull the focus along.
        connect(board, &BoardColumn::moveRequested, this, [this](const QString &fileId, int status) {
            if (move(fileId, StoryStatus(StoryStatus::Value(status)).rawValue()))
                m_following = fileId;
        });
        columns->addWidget(board, 0, Qt::AlignTop);
        m_columns.append(board);
    }
    auto *sideways = new SideScroll(row, Qt::transparent, 0);
    sideways->setFocusPolicy(Qt::NoFocus);
    column->addWidget(sideways);
    column->addStretch(1);

    // Cards show their owners' names: a change of people builds the columns again.
    connect(&account, &Account::peopleChanged, this, [this] { m_refresh->later(true); });
    connect(&theme, &Theme::appearanceChanged, this, [this] {
        // Assigned in place: the columns and their delegates hold a reference to m_style and so
        // read the new look from the same object.
        m_style = BoardStyle::build(m_theme.styles(), m_theme.area<StoryStyles>());
        dress();
    });
    dress();
    // Comes last, since refresh() indexes m_columns and every column must exist by then.
    m_refresh->now();
}

QString BoardView::title() const
{
    return m_title->text();
}

QString BoardView::hint() const
{
    return m_hint->text();
}

QString BoardView::failure() const
{
    // isHidden() is true only after an explicit hide, so a failure is reported even while the
    // window itself isn't on screen.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

// Labels get their font and colour set into them again; the columns read m_style as they paint and
// get only an update.
void BoardView::dress()
{
    dressLabel(m_title, m_style.page.title, m_style.page.ink);
    dressLabel(m_hint, m_style.page.hint, m_style.page.muted);
    dressLabel(m_failure, m_style.page.hint, m_style.page.failure);
    for (BoardColumn *column : std::as_const(m_columns))
        column->update();
    update();
}

void BoardView::refresh(const FileChanges &changes)
{
    const std::optional<ActiveSprint> running = m_model.fact<ActiveSprint>(QStringLiteral("sprint"));
    const std::optional<qint64> sprint = running ? std::optional(running->number) : std::nullopt;
    // An epic's title may stand on many cards, and another sprint exchanges the stories, say from
    // 7 to 8, so both build everything again. Other changes touch only the cards of the changed
    // ids.
    if (changes.all || sprint != m_sprint || touchesEpics(changes.ids))
        rebuild(sprint);
    else
        followStories(sprint, changes.ids);
    // Stored after the comparison above, which needs the sprint shown so far.
    m_sprint = sprint;
    follow();

    m_title->setText(BoardFigures::title(running));
    // Without a running sprint the hint says so and counts nothing.
    m_hint->setText(BoardFigures::hint(running ? Planning::stories(m_model.files(), m_model.versions(), sprint)
                                               : QList<StoryRow>(),
                                       running, Days::today()));
}

// Epics are looked up in lower case, so a story that names "AB-3" finds the title kept under
// "ab-3". m_epicTitles must be filled beforehand; an epic not found there leaves the title empty.
BoardCardData BoardView::cardOf(const StoryRow &story, const QHash<QString, Person> &people) const
{
    BoardCardData card{story, {}, {}};
    if (story.meta.epic)
        card.epic = m_epicTitles.value(story.meta.epic->toLower());
    if (!story.meta.owner.isEmpty())
        card.owner = BacklogFigures::ownerLabel(m_model.ownerName(story.meta.owner, people));
    return card;
}

// The epic titles are renewed first because cardOf() reads them. Stories are then dealt out by
// status and keep their order within each column; one whose status isn't recognised gets no card.
void BoardView::rebuild(const std::optional<qint64> &sprint)
{
    const QList<EpicRow> epics = Planning::epics(m_model.files(), m_model.versions());
    m_epicTitles = BoardFigures::epicTitles(epics);
    m_epicIds.clear();
    for (const EpicRow &epic : epics)
        m_epicIds.insert(epic.id);

    const QHash<QString, Person> people = m_account.people();
    QList<QList<BoardCardData>> cards(m_columns.size());
    for (const StoryRow &story : Planning::stories(m_model.files(), m_model.versions(), sprint)) {
        if (const std::optional<StoryStatus> status = StoryStatus::fromRawValue(story.meta.status))
            cards[qsizetype(status->value())].append(cardOf(story, people));
    }
    // Columns without stories are set too, which clears the cards they had.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_columns[i]->model()->setCards(cards[i]);
}

// Two tests are needed: m_epicIds knows the files that were epics at the last rebuild, even if
// deleted or changed since, and the model knows those that have become epics.
bool BoardView::touchesEpics(const QSet<QString> &ids) const
{
    return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) {
        if (m_epicIds.contains(id))
            return true;
        const auto file = m_model.files().constFind(id);
        return file != m_model.files().cend() && file->story && Planning::isEpic(*file->story);
    });
}

// A story that goes from status 0 to 2 is removed from columns 0, 1, 3 and 4 and put into 2. One
// that is deleted, belongs to another sprint or has an unknown status gets column -1 and so leaves
// them all. Without a running sprint, every story counts.
void BoardView::followStories(const std::optional<qint64> &sprint, const QSet<QString> &ids)
{
    const QHash<QString, Person> people = m_account.people();
    const auto before = [this](const StoryRow &a, const StoryRow &b) { return Planning::storyBefore(m_collator, a, b); };
    for (const QString &id : ids) {
        const std::optional<StoryRow> story = Planning::story(m_model.files(), m_model.versions(), id);
        std::optional<StoryStatus> status;
        if (story && (!sprint || story->meta.sprint == *sprint))
            status = StoryStatus::fromRawValue(story->meta.status);
        const qsizetype column = status ? qsizetype(status->value()) : -1;
        // Where the card was isn't recorded, so every other column is told to drop it.
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (i != column)
                m_columns[i]->model()->remove(id);
        }
        if (column >= 0)
            m_columns[column]->model()->put(cardOf(*story, people), before);
    }
}

bool BoardView::drop(const QStringList &texts, const QString &status)
{
    const std::optional<QString> id = BoardFigures::droppedStory(texts, m_model.files());
    // Texts that name no story give no id, and the drop is refused before move() is asked.
    return id && move(*id, status);
}

// True means started, not succeeded: a later failure shows up only in m_failure. An unknown file
// or a member without the right to move it gives false and leaves an earlier failure on show.
bool BoardView::move(const QString &fileId, const QString &status)
{
    const std::optional<StoryMeta> story = m_model.files().value(fileId).story;
    if (!story || !BoardFigures::mayMove(m_model.project().member(m_model.meId()), story->owner, m_account.me()))
        return false;
    m_failure->hide();
    moveStory(m_model, fileId, status, m_account.people(), m_failure);
    return true;
}

void BoardView::follow()
{
    if (m_following.isEmpty())
        return;
    // A card moved from the keyboard keeps the focus ring in its new column.
    const bool keys = std::any_of(m_columns.cbegin(), m_columns.cend(),
                                  [](const BoardColumn *column) { return column->showsFocus(); });
    for (BoardColumn *column : std::as_const(m_columns)) {
        const qsizetype row = column->model()->rowOf(m_following);
        // If no column has the card yet, m_following stays set and the next refresh tries again.
        if (row < 0)
            continue;
        // The card moved from the keyboard keeps the focus in its new column.
        QListView *list = column->list();
        // Must come before setFocus(): a column that gets keyboard focus without a current card
        // would pick its first one.
        list->setCurrentIndex(column->model()->index(int(row)));
        // The reason reaches the column's event filter, which decides by it whether the ring
        // shows.
        list->setFocus(keys ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
        m_following.clear();
        return;
    }
}

// Measured from the view, not from the row that scrolls sideways. A new width makes each column
// lay out its cards again in its own resizeEvent.
void BoardView::layOutColumns()
{
    const int width = qRound(BoardFigures::columnWidth(this->width()));
    for (BoardColumn *column : std::as_const(m_columns))
        column->setFixedWidth(width);
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutColumns();
}

void BoardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The scroll area is transparent, so this fill is the background seen behind the columns.
    painter.fillRect(rect(), m_style.page.background);
}
