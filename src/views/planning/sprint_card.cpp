/*
 * Shows one sprint as a card that folds: a header, and when open its stories and, for planners,
 * the actions on the sprint. Data comes in through set(), which either rebuilds all the widgets or
 * updates the labels and rows in place. Folding, the remove question and the completion panel are
 * flags that outlive the widgets: a click changes a flag and calls rebuild(), which reads them.
 * Edits go out through the given runner, except the start, which reports by settled(); the card
 * shows an edit's effect once set() brings the new data.
 */
#include "views/planning/sprint_card.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"
#include "core/planning/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/layouts/lazy_column.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_style.h"
#include "views/stories/progress_bar.h"
#include "views/stories/story_line.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// The right inset of header, goal, rows, notes and panels, so that their right edges line up.
constexpr int sprintInsetX = 14;
// Up to this width a wide header keeps the name whole; the dates give way first.
constexpr int nameKeptWhole = 100;

// Ends in one of three ways: a refusal returned by the edit, an exception turned into a sentence,
// or success, sent as an empty optional. The card is held by a QPointer because it may be deleted
// while the edit is awaited.
QCoro::Task<> startSprint(ProjectModel &model, qint64 number, QPointer<SprintCard> card)
{
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await ProjectEdits::of(model).planning().startSprint(number);
    } catch (const std::exception &error) {
        failure = SprintCard::tr("Couldn't start the sprint: ") + errorMessage(error);
    }
    // Checked after the await and before the first emit, so one test covers all three outcomes.
    if (!card)
        co_return;
    if (refusal)
        Q_EMIT card->settled(*refusal);
    else if (!failure.isEmpty())
        Q_EMIT card->settled(failure);
    else
        Q_EMIT card->settled(std::nullopt);
}

} // namespace

//! One story of an open sprint card: its line and, for planners while the sprint is
//! not closed, the button that takes it out of the sprint.
class SprintStoryRow : public QWidget
{
public:
    // takeOut may be null, for members who don't plan and for closed sprints. Otherwise the row's
    // layout makes the button a child of the row, and the two are deleted together.
    SprintStoryRow(const ScheduleStyle &style, const Styles &styles, const StoryRow &story, PushButton *takeOut,
                   const QString &sprintName, int indent)
        : m_line(new StoryLine(style.storyLine, styles.statusPill, story)), m_takeOut(takeOut), m_sprintName(sprintName)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(indent, 0, sprintInsetX, 0);
        layout->setSpacing(12);
        layout->addWidget(m_line, 1);
        if (m_takeOut)
            layout->addWidget(m_takeOut);
        nameButton();
    }

    StoryLine *line() const { return m_line; }
    PushButton *takeOut() const { return m_takeOut; }
    const StoryRow &story() const { return m_line->story(); }
    QString id() const { return story().id; }

    // The keys are compared before setStory(), since story() reads from the line and would return
    // the new story afterwards. The button is renamed after it for the same reason: nameButton()
    // has to find the new key.
    void set(const StoryRow &story)
    {
        const bool rekeyed = story.meta.key != this->story().meta.key;
        m_line->setStory(story);
        if (rekeyed)
            nameButton();
    }

private:
    void nameButton()
    {
        if (!m_takeOut)
            return;
        const QString key = story().meta.key;
        m_takeOut->setToolTip(plainToolTip(SprintCard::tr("Take %1 out of %2").arg(key, m_sprintName)));
        // On a compact card the button has an icon and no text, so this name is what tells a
        // screen reader which story it removes.
        m_takeOut->setAccessibleName(SprintCard::tr("Remove %1 from %2").arg(key, m_sprintName));
    }

    StoryLine *m_line;
    PushButton *m_takeOut;
    QString m_sprintName;
};

// Builds no content. The empty layout is what makes the first set() rebuild, and pointsLabel() may
// be called only after that.
SprintCard::SprintCard(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                       EditRunner run, QWidget *parent)
    : QWidget(parent), m_style(style), m_styles(styles), m_model(model), m_account(account), m_run(std::move(run)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void SprintCard::set(const SprintRecord &sprint, const QList<SprintRecord> &all, const QList<StoryRow> &stories,
                     bool planner, bool compact)
{
    // Compares with the old state, so it must stay ahead of the assignments below: a question
    // asked about a planned sprint is dropped once the sprint has started.
    if (m_sprint.state != sprint.state)
        m_askingRemove = false;
    // Leaves the stories out on purpose: a change in them alone can often be followed without a
    // rebuild. A layout without items means that nothing has been built yet, so even data equal to
    // the defaults leads to a rebuild.
    const bool same = m_layout->count() > 0 && sprint == m_sprint && all == m_all && planner == m_planner
        && compact == m_compact;
    m_sprint = sprint;
    m_all = all;
    m_planner = planner;
    m_compact = compact;
    const QList<StoryRow> before = std::exchange(m_stories, stories);
    if (!same || needsRebuild(before))
        rebuild();
    else if (before != m_stories)
        followStories();
}

// Going from 3 stories to 4 returns false and the rows are updated in place; going from 1 to 0, or
// from 0 to 1, returns true. With a panel open the answer is true even if no story changed.
bool SprintCard::needsRebuild(const QList<StoryRow> &before) const
{
    // The note of an empty sprint and the open panels speak of the stories.
    return before.isEmpty() != m_stories.isEmpty() || m_askingRemove || m_completing;
}

// Runs only after a rebuild, so the points and percentage labels exist. The bar is null on a
// compact card and the rows are null on a folded one.
void SprintCard::followStories()
{
    const SprintFigures::CardPoints points = SprintFigures::cardPoints(m_sprint, m_stories);
    m_points->setText(points.label);
    m_pct->setText(QStringLiteral("%1%").arg(points.pct));
    if (m_bar)
        m_bar->setPct(int(points.pct));
    if (m_rows)
        fillRows();
}

// Works on story ids, not on the keys shown to people, so a story whose key changes keeps its row.
// The column's count is compared as well because a rebuild makes a new column: unfold a card with
// 5 stories and m_rowKeys still holds the same 5 ids, while the new column has no rows.
void SprintCard::fillRows()
{
    QStringList keys;
    keys.reserve(m_stories.size());
    for (const StoryRow &story : std::as_const(m_stories))
        keys.append(story.id);
    // The same stories in the same order keep their rows and room; a row built later
    // shows its story as it is then.
    if (keys != std::exchange(m_rowKeys, keys) || m_rows->count() != keys.size()) {
        // Every row is one line high: a row not built yet takes the room of the first.
        m_rows->setItems(
            keys, [this](qsizetype index) { return storyRow(m_stories.at(index)); },
            [height = m_rowHeight](qsizetype, int) { return height; });
    }
    for (qsizetype i = 0; i < m_stories.size(); ++i) {
        // widget() gives null for a row that isn't built yet; such a row reads m_stories when its
        // turn comes. The cast holds because storyRow() is what builds the column's rows.
        if (auto *row = static_cast<SprintStoryRow *>(m_rows->widget(i)))
            row->set(m_stories.at(i));
    }
}

bool SprintCard::isOpen() const
{
    // Until someone folds or opens the card, the state decides, so an active sprint's card folds
    // by itself when the sprint closes. After the first toggle the choice is kept through later
    // changes of state.
    return m_expanded.value_or(m_sprint.state != QLatin1String("closed"));
}

void SprintCard::toggle()
{
    m_expanded = !isOpen();
    rebuild();
}

QString SprintCard::stateLabel() const
{
    return SprintFigures::stateLabel(m_sprint.state);
}

QString SprintCard::datesLabel() const
{
    return SprintFigures::datesLabel(m_sprint);
}

QString SprintCard::pointsLabel() const
{
    return m_points->text();
}

int SprintCard::pct() const
{
    // Computed afresh from the stories and not read from the label, so it needs no built widgets.
    return int(SprintFigures::cardPoints(m_sprint, m_stories).pct);
}

QString SprintCard::note() const
{
    return m_note ? m_note->text() : QString();
}

QList<QWidget *> SprintCard::storyRows() const
{
    return m_rows ? m_rows->widgets() : QList<QWidget *>();
}

QList<PushButton *> SprintCard::takeOutButtons() const
{
    QList<PushButton *> buttons;
    for (QWidget *widget : storyRows()) {
        if (PushButton *out = static_cast<SprintStoryRow *>(widget)->takeOut())
            buttons.append(out);
    }
    return buttons;
}

// Reads the stories and not the rows, so it also lists stories whose row isn't built yet. A folded
// card gives an empty list.
QStringList SprintCard::storyKeys() const
{
    QStringList keys;
    if (isOpen()) {
        for (const StoryRow &story : m_stories)
            keys.append(story.meta.key);
    }
    return keys;
}

QString SprintCard::removeQuestion() const
{
    return m_question ? m_question->text() : QString();
}

QString SprintCard::completionMessage() const
{
    return m_message ? m_message->text() : QString();
}

void SprintCard::rebuild()
{
    // Old widgets go once control returns to the loop: one of them may be the sender.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because the widget lives on until the event loop deletes it and
            // would be drawn among the new parts.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller; deleting it leaves the widget alone.
        delete item;
    }
    // The old widgets are about to be deleted, and the parts built below depend on state, rights
    // and width. Whatever isn't built again must read as null, since followStories() and the
    // getters test for that. The points and percentage labels are missing here because header()
    // sets both on every rebuild.
    m_note = m_question = m_message = nullptr;
    m_carry = nullptr;
    m_bar = nullptr;
    m_rows = nullptr;
    m_start = m_remove = m_complete = m_confirmRemove = m_confirmComplete = m_cancelComplete = nullptr;

    m_layout->addWidget(header());
    if (m_sprint.goal && !m_sprint.goal->isEmpty()) {
        QLabel *goal = styledLabel(*m_sprint.goal, m_style.message, m_style.text2);
        goal->setWordWrap(true);
        // 46 puts the goal under the sprint's name: 14 of inset, 20 of chevron and 12 of spacing.
        // The rows, notes and panels of a wide card use the same indent.
        goal->setContentsMargins(46, 0, sprintInsetX, 10);
        m_layout->addWidget(goal);
    }
    if (isOpen())
        addOpenSection();
    setAccessibleName(m_sprint.name);
    // The new parts show at once, not on the next turn of the loop as the layout would show
    // them: until then the card would lie empty, and a page scrolled down would go back to
    // its top.
    if (isVisible()) {
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget *widget = m_layout->itemAt(i)->widget();
            // A new child is hidden too until its parent shows it, but without the attribute. Only
            // a widget that was hidden by an explicit call has both, and it stays hidden.
            if (widget && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                widget->show();
        }
    }
}

// Builds one of two forms. The compact one stacks the dates under the name and the percentage
// under the points, and has no bar, so m_bar stays null; the wide one puts everything in one row.
QWidget *SprintCard::header()
{
    const SprintFigures::CardPoints points = SprintFigures::cardPoints(m_sprint, m_stories);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(sprintInsetX, 12, sprintInsetX, 12);
    layout->setSpacing(12);

    auto *chevron = new QToolButton;
    chevron->setAutoRaise(true);
    chevron->setFixedSize(20, 20);
    chevron->setIconSize({10, 10});
    chevron->setIcon(Icon::symbol(isOpen() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                  m_style.page.muted, 10));
    chevron->setAccessibleName(isOpen() ? tr("Fold %1").arg(m_sprint.name) : tr("Open %1").arg(m_sprint.name));
    connect(chevron, &QToolButton::clicked, this, &SprintCard::toggle);
    layout->addWidget(chevron);

    // A long name is cut before it pushes the card wider than its page.
    auto *name = new ElidingLabel(m_sprint.name);
    dressLabel(name, m_style.sprintName, m_style.page.ink);
    const bool running = m_sprint.state == QLatin1String("active");
    QLabel *chip = styledLabel(stateLabel(), m_style.smaller, running ? m_style.brandText : m_style.text2);
    const QColor outline = running ? Color::faded(m_style.brandText, 0.4) : m_style.line;
    chip->setFixedHeight(20);
    // A radius of 10 is half the fixed height of 20, which gives round ends. The colour is written
    // with its alpha, or the outline at 40 % would come out solid.
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 0 8px; }")
                            .arg(outline.name(QColor::HexArgb)));
    // The dates give way first when the row is short of room: cut, not pushing the row wider.
    QLabel *dates = nullptr;
    if (!datesLabel().isEmpty()) {
        dates = new ElidingLabel(datesLabel());
        dressLabel(dates, m_style.small, m_style.page.muted);
    }
    m_points = styledLabel(points.label, m_style.small, m_style.page.muted);
    m_points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pct = styledLabel(QStringLiteral("%1%").arg(points.pct), m_style.small, m_style.page.muted);
    m_pct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    if (m_compact) {
        auto *left = new QVBoxLayout;
        left->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(name);
        top->addWidget(chip);
        top->addStretch(1);
        left->addLayout(top);
        if (dates)
            left->addWidget(dates);
        layout->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(4);
        right->addWidget(m_points, 0, Qt::AlignRight);
        right->addWidget(m_pct, 0, Qt::AlignRight);
        layout->addLayout(right);
        return row;
    }
    // A name 60 wide gets a minimum of 60 and stays whole; one 240 wide gets 100 and may be cut
    // down to that.
    name->setMinimumWidth(std::min(name->sizeHint().width(), nameKeptWhole));
    layout->addWidget(name);
    layout->addWidget(chip);
    if (dates)
        layout->addWidget(dates);
    layout->addStretch(1);
    m_bar = new ProgressBar(m_styles.progress, int(points.pct), 6);
    m_bar->setFixedWidth(140);
    layout->addWidget(m_bar);
    // The fixed widths of bar and percentage keep the row steady when 9% becomes 100%.
    m_pct->setFixedWidth(34);
    layout->addWidget(m_pct);
    m_points->setMinimumWidth(80);
    layout->addWidget(m_points);
    return row;
}

// Called by the column for each row it builds, and once by addOpenSection() for a row that is only
// measured.
SprintStoryRow *SprintCard::storyRow(const StoryRow &story)
{
    PushButton *out = nullptr;
    if (m_planner && m_sprint.state != QLatin1String("closed")) {
        out = new PushButton(m_style.quiet, m_compact ? QString() : tr("Remove"));
        if (m_compact)
            out->setTrailingIcon(Icon::symbol(QStringLiteral("xmark"), m_style.page.muted, 10));
    }
    auto *row = new SprintStoryRow(m_style, m_styles, story, out, m_sprint.name, m_compact ? 14 : 46);
    connect(row->line(), &StoryLine::openRequested, this, &SprintCard::openRequested);
    // Asks the row for its story at the click and doesn't capture the one passed in, which set()
    // may have replaced since. The button belongs to the row, so the captured pointer is valid
    // whenever it is clicked.
    if (out)
        connect(out, &QAbstractButton::clicked, this, [this, row] { takeOut(row->story()); });
    return row;
}

void SprintCard::addOpenSection()
{
    const int indent = m_compact ? 14 : 46;
    const bool closed = m_sprint.state == QLatin1String("closed");
    m_layout->addWidget(PlanningStyle::rule(m_style.line));
    // A closed sprint gets a note only if at least 1 point was carried; with 0 or no figure it has
    // none, even when it has no stories. The hint about adding stories is for sprints that still
    // take them.
    if (closed && m_sprint.carried.value_or(0) >= 1)
        m_note = styledLabel(tr("%1 points weren't finished and moved on.").arg(*m_sprint.carried), m_style.small,
                       m_style.page.muted);
    else if (m_stories.isEmpty() && !closed)
        m_note = styledLabel(tr("No stories in this sprint yet. Set a story's sprint to %1, or ask Vantoly to put some in.")
                           .arg(m_sprint.number),
                       m_style.message, m_style.page.muted);
    if (m_note) {
        m_note->setWordWrap(true);
        m_note->setContentsMargins(indent, 8, sprintInsetX, 8);
        m_layout->addWidget(m_note);
    }
    // The rows sit in a column of their own, so a rebuild takes them along with it. Made
    // inside the card, the column finds the page's scroll area and builds the rows near its view.
    m_rows = new LazyColumn(this);
    m_layout->addWidget(m_rows);
    if (!m_stories.isEmpty()) {
        // A throwaway row, built to measure its height and deleted at the end of this block. It
        // has to come before fillRows(), which copies m_rowHeight into the column's height
        // function.
        const std::unique_ptr<SprintStoryRow> sample(storyRow(m_stories.first()));
        m_rowHeight = sample->sizeHint().height();
    }
    fillRows();
    if (!m_planner || closed)
        return;

    m_layout->addWidget(PlanningStyle::rule(m_style.line));
    auto *actions = new QWidget;
    auto *layout = new QHBoxLayout(actions);
    layout->setContentsMargins(sprintInsetX, 10, sprintInsetX, 10);
    layout->setSpacing(8);
    layout->addStretch(1);
    if (m_sprint.state == QLatin1String("planned")) {
        // One sprint runs at a time: while any sprint of the project is active, the start button
        // is disabled and its tooltip says why.
        const bool anyActive = std::any_of(m_all.cbegin(), m_all.cend(), [](const SprintRecord &sprint) {
            return sprint.state == QLatin1String("active");
        });
        m_start = new PushButton(anyActive ? m_style.outlined : m_styles.limeSmall, tr("Start sprint"));
        m_start->setEnabled(!anyActive);
        if (anyActive)
            m_start->setToolTip(tr("Complete the running sprint first"));
        connect(m_start, &QAbstractButton::clicked, this, &SprintCard::start);
        m_remove = new PushButton(m_style.quiet, tr("Remove"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            // An empty sprint is removed without a question, as no story would move.
            if (m_stories.isEmpty()) {
                remove();
                return;
            }
            m_askingRemove = true;
            rebuild();
        });
        layout->addWidget(m_start);
        layout->addWidget(m_remove);
    } else if (!m_completing) {
        // Closed sprints have returned above and planned ones took the other branch. The button is
        // left out while the completion panel is open, which has its own.
        m_complete = new PushButton(m_style.outlined, tr("Complete sprint"));
        connect(m_complete, &QAbstractButton::clicked, this, [this] {
            m_completing = true;
            rebuild();
        });
        layout->addWidget(m_complete);
    }
    m_layout->addWidget(actions);
    if (m_askingRemove && m_sprint.state == QLatin1String("planned"))
        addRemoveQuestion();
    // Tests the state as well as the flag, since set() does not clear m_completing when the state
    // changes.
    if (m_completing && m_sprint.state == QLatin1String("active"))
        addCompletionPanel();
}

void SprintCard::addRemoveQuestion()
{
    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Color::faded(m_style.active, 0.4));
    panel->setPalette(palette);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(m_compact ? 14 : 46, 10, sprintInsetX, 10);
    layout->setSpacing(8);
    const QString stories = m_stories.size() == 1 ? tr("Its 1 story goes back to the backlog.")
                                                   : tr("Its %1 stories go back to the backlog.").arg(m_stories.size());
    m_question = styledLabel(tr("Remove %1? ").arg(m_sprint.name) + stories, m_style.body, m_style.page.ink);
    m_question->setWordWrap(true);
    layout->addWidget(m_question, 1);
    m_confirmRemove = new PushButton(m_style.outlined, tr("Remove"));
    // The rebuild takes the question away before the edit starts. The clicked button is among the
    // widgets removed, but it is deleted later, so the handler can finish.
    connect(m_confirmRemove, &QAbstractButton::clicked, this, [this] {
        m_askingRemove = false;
        rebuild();
        remove();
    });
    auto *keep = new PushButton(m_style.quiet, tr("Keep it"));
    connect(keep, &QAbstractButton::clicked, this, [this] {
        m_askingRemove = false;
        rebuild();
    });
    layout->addWidget(m_confirmRemove);
    layout->addWidget(keep);
    m_layout->addWidget(panel);
}

// Any status other than "done" counts as unfinished. With nothing unfinished there is nothing to
// carry, so the choice of where to is left out and m_carry stays null.
void SprintCard::addCompletionPanel()
{
    QList<StoryRow> unfinished;
    for (const StoryRow &story : std::as_const(m_stories)) {
        if (story.meta.status != QLatin1String("done"))
            unfinished.append(story);
    }
    const std::optional<SprintRecord> next = SprintFigures::next(m_all, m_sprint);

    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Color::faded(m_style.active, 0.4));
    panel->setPalette(palette);
    auto *layout = new QBoxLayout(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, panel);
    layout->setContentsMargins(m_compact ? 14 : 46, 10, sprintInsetX, 10);
    layout->setSpacing(10);
    m_message = styledLabel(SprintFigures::completionMessage(unfinished), m_style.body, m_style.page.ink);
    m_message->setWordWrap(m_compact);
    layout->addWidget(m_message);
    if (!unfinished.isEmpty()) {
        m_carry = new QComboBox;
        m_carry->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Each item's data says whether to carry to the next sprint. Without a next sprint the
        // single item names the backlog but still holds true; complete() passes the choice on
        // together with the next sprint, so the missing sprint is taken into account there.
        m_carry->addItem(next ? next->name : tr("the backlog (no next sprint planned)"), true);
        if (next)
            m_carry->addItem(tr("the backlog"), false);
        // Index 1 exists only if there is a next sprint. So a remembered choice of the backlog
        // selects 1 when there is one, and everything else selects 0.
        m_carry->setCurrentIndex(m_toNext || !next ? 0 : 1);
        // activated fires for the user's choice and not for setCurrentIndex(). The choice is kept
        // in m_toNext because each rebuild makes a new combo box.
        connect(m_carry, &QComboBox::activated, this, [this](int index) {
            m_toNext = m_carry->itemData(index).toBool();
        });
        layout->addWidget(m_carry, 0, Qt::AlignLeft);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_confirmComplete = new PushButton(m_styles.limeSmall, tr("Complete %1").arg(m_sprint.name));
    connect(m_confirmComplete, &QAbstractButton::clicked, this, &SprintCard::complete);
    m_cancelComplete = new PushButton(m_style.quiet, tr("Cancel"));
    connect(m_cancelComplete, &QAbstractButton::clicked, this, [this] {
        m_completing = false;
        rebuild();
    });
    buttons->addWidget(m_confirmComplete);
    buttons->addWidget(m_cancelComplete);
    if (!m_compact)
        layout->addStretch(1);
    layout->addLayout(buttons);
    m_layout->addWidget(panel);
}

// Doesn't go through m_run: the outcome, success included, is sent by settled(). The task starts
// running when called, so nothing has to await it.
void SprintCard::start()
{
    startSprint(m_model, m_sprint.number, this);
}

void SprintCard::remove()
{
    m_run(ProjectEdits::of(m_model).planning().deleteSprint(m_sprint.number, m_account.people()),
          tr("Couldn't remove %1").arg(m_sprint.name));
}

// Closes the panel before the edit runs, so after a failure the user opens it again; m_toNext
// still holds the choice made.
void SprintCard::complete()
{
    m_completing = false;
    const bool toNext = SprintFigures::carriesToNext(m_toNext, SprintFigures::next(m_all, m_sprint));
    const QString name = m_sprint.name;
    rebuild();
    m_run(ProjectEdits::of(m_model).planning().completeSprint(m_sprint.number, toNext, m_account.people()),
          tr("Couldn't complete %1").arg(name));
}

void SprintCard::takeOut(const StoryRow &story)
{
    // Looks at the story as the model has it now, not at the row's copy. If the model has no story
    // under that id, or it is already out of a sprint (0), there is nothing to write.
    const std::optional<StoryMeta> meta = m_model.files().value(story.id).story;
    if (!meta || meta->sprint == 0)
        return;
    StoryEdits::StoryChange change;
    change.sprint = 0;
    m_run(ProjectEdits::of(m_model).stories().setStory(story.id, change, m_account.people()),
          tr("Couldn't take %1 out of %2").arg(story.meta.key, m_sprint.name));
}

void SprintCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PlanningStyle::paintCard(painter, rect(), m_style.panel, m_style.line, m_style.radius);
}
