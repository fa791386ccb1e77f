/*
 * Lays out review lists and bugs in one column and the focused story's verify pane in the other,
 * and keeps them in step with the project. Test-case changes go at once into a cache by story,
 * while the lists, focus and pane are recomputed from that cache in refresh, which runs through
 * ProjectRefresh or directly after a pick. The focus found there marks a line in the lists and
 * decides in place whether the pane is kept, replaced or left out. Outcomes from the pane come
 * back through say, which shows them in a toast positioned by hand under the right column.
 */
#include "views/homes/qa/qa_sections.h"

#include "core/account/account.h"
#include "core/homes/lifecycle.h"
#include "core/homes/qa_rules.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/qa/story_line.h"
#include "views/homes/qa/verify.h"
#include "views/layouts/lazy_column.h"
#include "views/layouts/proportional_columns.h"
#include "views/project/project_refresh.h"
#include "views/stories/status_pill.h"
#include "views/theme/theme.h"

#include <QEvent>
#include <QJsonObject>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace Homes::Qa {

namespace {

//! How far a story line reaches past its panel's text on each side.
constexpr int lineOutset = 8;

// Gives a column without margins or parent; the layout that takes it becomes responsible for it.
// Its layout is a QVBoxLayout, which the cast in the constructor relies on.
QWidget *sectionColumn(int spacing)
{
    auto *widget = new QWidget;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    widget->setSizePolicy(policy);
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return widget;
}

//! The story lines built in \a column, in order.
QList<StoryLine *> built(const LazyColumn *sectionColumn)
{
    QList<StoryLine *> lines;
    for (QWidget *widget : sectionColumn->widgets())
        lines.append(static_cast<StoryLine *>(widget));
    return lines;
}

} // namespace

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_left(sectionColumn(20))
    , m_right(sectionColumn(0))
    , m_bugsHolder(sectionColumn(0))
{
    auto *columns = new ProportionalColumns({2, 3}, 20, 832, false, this);
    columns->addWidget(m_left);
    columns->addWidget(m_right);
    for (List *list : {&m_inReview, &m_verified}) {
        const bool inReview = list == &m_inReview;
        // The lines' fill reaches 8 past the panel's text, which their keys line up with, as
        // the empty list's sentence does.
        QWidget *rows = sectionColumn(0);
        list->empty = new EmptyNote(context.theme, inReview ? tr("Nothing to review.") : tr("Nothing verified yet."));
        auto *indented = new QVBoxLayout;
        indented->setContentsMargins(lineOutset, 0, lineOutset, 0);
        indented->addWidget(list->empty);
        static_cast<QVBoxLayout *>(rows->layout())->addLayout(indented);
        list->column = new LazyColumn;
        rows->layout()->addWidget(list->column);
        list->panel = new Panel(context.theme, inReview ? tr("In review") : tr("Verified"), QString(), nullptr, rows);
        list->panel->setContentOutset(lineOutset);
        m_left->layout()->addWidget(list->panel);
    }
    m_left->layout()->addWidget(m_bugsHolder);
    // The columns take no alignment: an aligned box gives its items no more than their preferred
    // height, too little for the pane once its text wraps narrower than it would like.
    m_right->installEventFilter(this);

    // The cases follow each change of theirs at once; the sections, once a turn.
    connect(&context.model, &ProjectModel::recordsChanged, this, [this](const QString &collection, const RowChanges &changes) {
        if (collection == QLatin1String("test_case"))
            followCases(changes);
    });
    m_refresh = new ProjectRefresh(context.model, {planKinds | ProjectChanges::Kind::Records, {QStringLiteral("test_case")}},
                                   [this](const FileChanges &) { refresh(); }, this);
    connect(&context.account, &Account::peopleChanged, m_refresh, [this] { m_refresh->later(); });
    // refresh takes the cases from m_cases, so the cache has to be filled first.
    readCases();
    refresh();
}

Sections::~Sections()
{
    // The toast may hang in an ancestor, so that the page does not clip it.
    delete m_toast;
}

// Fills both maps from the model. m_caseStory remembers which story a record belonged to, which
// the model can no longer tell once the record is removed or moved. Records whose storyId is not a
// string are left out of it.
void Sections::readCases()
{
    const ProjectModel &model = m_context.model;
    m_cases = model.testCasesByStory();
    m_caseStory.clear();
    const QHash<QString, QJsonValue> records = model.records().value(QStringLiteral("test_case"));
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const QJsonValue story = it->toObject().value(QLatin1String("storyId"));
        if (story.isString())
            m_caseStory.insert(it.key(), story.toString());
    }
}

void Sections::followCases(const RowChanges &changes)
{
    // On a reset the id lists are not looked at; both maps are read afresh.
    if (changes.reset) {
        readCases();
        return;
    }
    const ProjectModel &model = m_context.model;
    const QHash<QString, QJsonValue> records = model.records().value(QStringLiteral("test_case"));
    QSet<QString> stories;
    // Collects the stories touched, before and after the change. If a case moves from s1 to s2,
    // take gives s1 and the record gives s2, so both are read again. A removed case has no record
    // any more and yields just its old story. An id found in two lists does no harm, as the set
    // holds a story once.
    for (const QStringList *ids : {&changes.inserted, &changes.updated, &changes.removed}) {
        for (const QString &id : *ids) {
            if (const QString was = m_caseStory.take(id); !was.isEmpty())
                stories.insert(was);
            const QJsonValue story = records.value(id).toObject().value(QLatin1String("storyId"));
            if (story.isString()) {
                m_caseStory.insert(id, story.toString());
                stories.insert(story.toString());
            }
        }
    }
    // The map runs from case to story, so finding a story's cases means walking through it once
    // per touched story.
    for (const QString &story : std::as_const(stories)) {
        QSet<QString> ids;
        for (auto it = m_caseStory.cbegin(); it != m_caseStory.cend(); ++it) {
            if (*it == story)
                ids.insert(it.key());
        }
        const QList<TestCase> cases = model.testCasesOf(ids);
        // A story that lost its last case is taken out and not kept with an empty list; lookups
        // through value() give an empty list for it anyway.
        if (cases.isEmpty())
            m_cases.remove(story);
        else
            m_cases.insert(story, cases);
    }
}

void Sections::refresh()
{
    // The constructor and pick call refresh directly, so m_refresh must be set before the first
    // call.
    m_refresh->drop();
    const ProjectModel &model = m_context.model;
    const QList<StoryRow> stories = model.stories();
    const QHash<QString, QList<TestCase>> &cases = m_cases;
    const Homes::QaLists lists = Homes::qaLists(stories, cases);
    // The picked id is handed over as it is and is not cleared here when its story is missing from
    // the project.
    const std::optional<StoryRow> focus = Homes::qaFocus(stories, lists, m_picked);
    const QString focused = focus ? focus->id : QString();

    fill(m_inReview, lists.inReview, focused);
    m_inReview.panel->setHint(tr("%1 waiting").arg(lists.inReview.size()));
    fill(m_verified, lists.verified, focused);
    const Homes::Lifecycle life = Homes::lifecycle(model);
    m_verified.panel->setHint(life.next ? tr("for %1").arg(life.next->record.name) : tr("recently"));
    fillBugs(lists.bugs);
    place(focus, cases);
}

QList<StoryLine *> Sections::inReviewLines() const
{
    return built(m_inReview.column);
}

QList<StoryLine *> Sections::verifiedLines() const
{
    return built(m_verified.column);
}

qsizetype Sections::inReviewCount() const
{
    return m_inReview.column->count();
}

qsizetype Sections::verifiedCount() const
{
    return m_verified.column->count();
}

// Measures one parentless sample line on the first call and reuses the result, so that the column
// can be given heights for lines it has not built.
int Sections::lineHeight()
{
    if (m_lineHeight == 0) {
        const StoryLine sample(m_context, StoryRow(), {}, false);
        m_lineHeight = sample.sizeHint().height();
    }
    return m_lineHeight;
}

void Sections::fill(List &list, const QList<StoryRow> &rows, const QString &focused)
{
    // A line stays while its story stays in the list; it is shown anew in place.
    QStringList keys;
    keys.reserve(rows.size());
    for (const StoryRow &row : rows)
        keys.append(row.id);
    list.empty->setVisible(rows.isEmpty());
    // The factory can run after fill has returned, when a line comes into view, so it holds copies
    // of the rows and the focused id. The cases it reads from m_cases at the moment it builds the
    // line.
    list.column->setItems(
        keys,
        [this, rows, focused](qsizetype index) {
            const StoryRow &row = rows.at(index);
            auto *line = new StoryLine(m_context, row, m_cases.value(row.id), row.id == focused);
            connect(line, &StoryLine::picked, this, &Sections::pick);
            return line;
        },
        [height = lineHeight()](qsizetype, int) { return height; });
    // Lines kept from an earlier call still show their old data, so the built ones are updated
    // here. An index whose line is not built gives null and is passed over; the factory supplies
    // its data later.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (auto *line = static_cast<StoryLine *>(list.column->widget(i)))
            line->setStory(rows.at(i), m_cases.value(rows.at(i).id), rows.at(i).id == focused);
    }
}

void Sections::fillBugs(const QList<StoryRow> &bugs)
{
    // Empty, the holder would still take the column's spacing.
    m_bugsHolder->setVisible(!bugs.isEmpty());
    // The bug panel has no update in place: equal rows keep it, while a single differing row
    // rebuilds it whole.
    if (m_bugsPanel && bugs == m_bugs)
        return;
    // Covers going from no bugs to no bugs, where the check above fails because there is no panel.
    if (!m_bugsPanel && bugs.isEmpty())
        return;
    m_bugs = bugs;
    // The link lines are children of the panel and go with it, so the list of pointers to them is
    // emptied as well.
    delete m_bugsPanel;
    m_bugsPanel = nullptr;
    m_bugLines.clear();
    if (bugs.isEmpty())
        return;
    QWidget *rows = sectionColumn(0);
    for (const StoryRow &row : bugs) {
        auto *line = new StoryLink(m_context, row, false,
                                   new StatusPill(m_context.theme.styles().statusPill, row.meta.status));
        rows->layout()->addWidget(line);
        m_bugLines.append(line);
    }
    m_bugsPanel = new Panel(m_context.theme, tr("Bugs"), tr("%1 logged").arg(bugs.size()), nullptr, rows);
    m_bugsHolder->layout()->addWidget(m_bugsPanel);
}

// Shows one of three things on the right: the pane for a focused story with versions, nothing for
// one without, and the "Pick a story." panel when there is no focus. m_verify and m_pickPanel are
// thus not both set.
void Sections::place(const std::optional<StoryRow> &focus, const QHash<QString, QList<TestCase>> &cases)
{
    // A story without versions has nothing to verify against: no pane at all.
    const bool verifies = focus && !m_context.model.versions().value(focus->id).isEmpty();
    // The same story keeps its pane and is given the new data, so the widget is not torn down on
    // each refresh. If its versions are gone, this is skipped and the pane is deleted below.
    if (verifies && m_verify && m_verify->row().id == focus->id) {
        m_verify->setStory(*focus, cases.value(focus->id));
        return;
    }
    if (!focus && m_pickPanel)
        return;
    delete m_verify;
    m_verify = nullptr;
    delete m_pickPanel;
    m_pickPanel = nullptr;
    if (verifies) {
        // The pane hands its outcomes to the home, which outlives it.
        m_verify = new VerifyPane(m_context, *focus, cases.value(focus->id),
                                  [home = QPointer(this)](const QString &title, const std::optional<QString> &detail) {
                                    // The QPointer turns null once this widget is destroyed, so an
                                    // outcome that arrives later is dropped.
                                    if (home)
                                        home->say(title, detail);
                                });
        m_right->layout()->addWidget(m_verify);
    } else if (!focus) {
        m_pickPanel = new Panel(m_context.theme, tr("Verify"), std::nullopt, nullptr,
                                new EmptyNote(m_context.theme, tr("Pick a story.")));
        m_right->layout()->addWidget(m_pickPanel);
    }
}

// Refreshes at once, without waiting for the next turn, so the focus mark and the pane follow the
// click directly.
void Sections::pick(const QString &fileId)
{
    m_picked = fileId;
    refresh();
}

void Sections::say(const QString &title, const std::optional<QString> &detail)
{
    m_notice = ToastNotice{QUuid::createUuid(), title, detail};
    if (!m_toast) {
        // Hung in the scrolled page (or the window), which does not clip it at this section's edge.
        QWidget *host = window();
        // The nearest scroll area above wins; without one the window stays the host. The search
        // runs when there is no toast yet, and later notices reuse the same one.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                host = scroll->widget();
                break;
            }
        }
        m_toast = new Toast(m_context.theme, host);
    }
    // The notice is set before placing, because the toast's height is asked for during placing.
    m_toast->setNotice(m_notice);
    placeToast();
    // One timer per notice: a newer notice ends the older one's timer, so each shows its full time.
    delete m_toastTimer;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer remembers the notice it was started for and clears nothing if another has taken
    // its place.
    const QUuid id = m_notice->id;
    connect(timer, &QTimer::timeout, this, [this, id] {
        if (m_notice && m_notice->id == id) {
            m_notice.reset();
            if (m_toast)
                m_toast->setNotice(std::nullopt);
        }
    });
    timer->start(m_toastDuration);
    m_toastTimer = timer;
}

// Centres the toast under the right column, in the host's coordinates. The widget is larger than
// its card by the shadow on each side, so the width adds two shadows and the top moves up by one.
// With a shadow of 12, the widget would start 2 above the column's bottom edge and the card 10
// below it.
void Sections::placeToast()
{
    if (!m_toast)
        return;
    QWidget *host = m_toast->parentWidget();
    const int width = qMin(m_right->width(), Toast::maxWidth) + 2 * Toast::shadow;
    const int height = m_toast->heightForWidth(width);
    // mapTo requires the host to be an ancestor of the column; say finds it by walking up from
    // this widget.
    const QPoint bottom = m_right->mapTo(host, QPoint(m_right->width() / 2, m_right->height()));
    // The card's top edge stands 10 below the column; the shadow's margin lies around it.
    m_toast->setGeometry(bottom.x() - width / 2, bottom.y() + 10 - Toast::shadow, width, height);
    m_toast->raise();
}

// The toast is in no layout, so it has to be moved whenever the column changes, which can happen
// without this widget changing size. The event is passed on and not consumed.
bool Sections::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_right && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeToast();
    return QWidget::eventFilter(watched, event);
}

void Sections::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

// A move of this widget shifts the column within the host but leaves the column's own geometry
// unchanged, so the event filter does not see it.
void Sections::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeToast();
}

} // namespace Homes::Qa
