/*
 * Lists the open stories short of acceptance criteria and lets some of them be given suggested
 * ones. MissingCriteria::refresh() reads the thin stories from the project model and hands them to
 * followRows, which makes a CriteriaRow or passes the new entry to an existing one. A row rewrites
 * its texts each time but rebuilds its right-hand side only when needed. draftCriteria() writes
 * through ProjectEdits and leaves the row's entry alone; only setEntry() replaces that.
 */
#include "views/homes/analyst/missing_criteria.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/criteria_drafts.h"
#include "core/edits/project_edits.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/controls/dot.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/followed_rows.h"
#include "views/project/project_refresh.h"
#include "views/stories/status_pill.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPainter>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace Homes::Analyst {

using Color::Token;

namespace {

//! The title and summary, wanting 160 of width on the story line.
class StoryPart : public QWidget
{
public:
    QSize sizeHint() const override { return {160, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

// Picks one place, the sprint before the release: sprint 4 with a release set gives "Sprint 4",
// sprint 0 with a release gives the release's text, and sprint 0 with a missing or empty release
// gives "Backlog".
QString place(const StoryMeta &meta)
{
    if (meta.sprint >= 1)
        return CriteriaRow::tr("Sprint %1").arg(meta.sprint);
    if (meta.release && !meta.release->isEmpty())
        return *meta.release;
    return CriteriaRow::tr("Backlog");
}

} // namespace

CriteriaRow::CriteriaRow(const Context &context, QWidget *panel, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_panel(panel)
    , m_key(new Text(context.theme, context.theme.area<HomeStyles>().key, Token::muted))
    , m_title(new LinkButton(context.theme.area<HomeStyles>().titleLink, QString()))
    , m_summary(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
    , m_right(new QWidget)
    , m_rightLine(new QHBoxLayout(m_right))
    , m_failure(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);

    m_key->setFixedWidth(48);
    // Ignored drops the title's own width from the layout's sums, so a long title takes the width
    // it is given instead of stretching the row.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_summary->setWrapping();
    auto *story = new StoryPart;
    auto *storyColumn = new QVBoxLayout(story);
    storyColumn->setContentsMargins(0, 0, 0, 0);
    storyColumn->setSpacing(2);
    storyColumn->addWidget(m_title);
    storyColumn->addWidget(m_summary);
    m_rightLine->setContentsMargins(0, 0, 0, 0);
    m_rightLine->setSpacing(8);
    m_right->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    auto *line = new QWidget;
    auto *fit = new FirstFit(line);
    m_fit = fit;
    using Sizing = FirstFit::Sizing;
    // The same three widgets enter both arrangements, and the order in which these are added is
    // what arrangement() reports: this one is 0, the one with the right-hand side underneath is 1.
    auto *oneLine = new QHBoxLayout;
    oneLine->setSpacing(12);
    oneLine->addItem(fit->use(m_key));
    QLayoutItem *wide = fit->use(story);
    oneLine->addItem(wide);
    oneLine->setStretch(1, 1);
    oneLine->addItem(fit->use(m_right, Sizing::Whole));
    fit->addArrangement(oneLine);
    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addItem(fit->use(m_key));
    top->addItem(fit->use(story, Sizing::NoIdealWidth));
    top->setStretch(1, 1);
    twoLines->addLayout(top);
    QLayoutItem *under = fit->use(m_right);
    under->setAlignment(Qt::AlignLeft);
    twoLines->addItem(under);
    fit->addArrangement(twoLines);
    column->addWidget(line);

    m_failure->setWrapping();
    m_failure->hide();
    column->addWidget(m_failure);

    // The id is read from m_entry at the click, so this one connection stays right when setEntry()
    // gives the row another entry.
    connect(m_title, &QAbstractButton::clicked, this, [this] { m_context.nav.open(m_entry.row.id); });
    Q_UNUSED(theme)
}

void CriteriaRow::setEntry(const ThinStory &entry)
{
    // Compared before m_entry is overwritten. Only the fields of the entry that buildRight() uses
    // are looked at, so a changed title or owner leaves the buttons alone.
    const bool sameRight = m_entry.row.id == entry.row.id && m_entry.count == entry.count && m_entry.draft == entry.draft
        && m_entry.row.meta.status == entry.row.meta.status;
    m_entry = entry;
    const StoryRow &row = entry.row;
    m_key->setText(row.meta.key);
    m_title->setText(row.title.isEmpty() ? row.name : row.title);
    m_title->setAccessibleName(m_title->text());
    const QString owner = m_context.model.ownerName(row.meta.owner, m_context.account.people()).section(u' ', 0, 0);
    const QString count = entry.count == 0 ? tr("No criteria") : tr("Only 1 criterion");
    m_summary->setText(QStringLiteral("%1 \u00b7 %2 \u00b7 %3").arg(count, place(row.meta), owner));
    m_summary->setToken(entry.count == 0 ? Token::stRed : Token::stAmber);
    // The second test fills the line of a new row even if its first entry happens to equal the
    // default one.
    if (!sameRight || m_rightLine->isEmpty())
        buildRight();
    m_fit->invalidate();
}

// Chooses one of three contents, in this order: a waiting draft with a Review button, a drafting
// button when the story has suggested criteria and at most one of its own, else the status pill. A
// story with both a draft and suggestions thus shows the draft.
void CriteriaRow::buildRight()
{
    Theme &theme = m_context.theme;
    // takeAt() gives up the layout item but leaves its widget alive as a child of m_right, so both
    // are deleted here. m_spark and m_draftText may have pointed at such widgets, hence the reset
    // that follows.
    while (QLayoutItem *item = m_rightLine->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_spark = nullptr;
    m_draftText = nullptr;
    const QString id = m_entry.row.id;
    const auto suggested = baSuggested().constFind(id);
    if (m_entry.draft) {
        auto *dot = inThemeColor(new Dot({}), theme, Token::stAmber);
        m_rightLine->addWidget(dot, 0, Qt::AlignVCenter);
        // With a change request in the project, draft 3 reads "v3 draft (CR-14)"; if its note
        // begins with "Acceptance criteria drafted" it stays "v3 draft".
        QString words = tr("v%1 draft").arg(m_entry.draft->v);
        if (!m_entry.draft->note.startsWith(QLatin1String("Acceptance criteria drafted")) && hasChangeRequest(m_context.model))
            words += QStringLiteral(" (CR-14)");
        words += tr(" \u00b7 waiting on %1").arg(productOwnerName(m_context.model, m_context.account.people()));
        // Cut with "…" where the row is narrower than the whole line.
        m_draftText = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, words);
        m_rightLine->addWidget(m_draftText, 0, Qt::AlignVCenter);
        auto *review = new PushButton(theme.area<HomeStyles>().secondary, tr("Review"));
        connect(review, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
        m_rightLine->addWidget(review, 0, Qt::AlignVCenter);
    } else if (suggested != baSuggested().cend() && m_entry.count <= 1) {
        m_spark = new PushButton(theme.area<HomeStyles>().draft, m_entry.count == 0 ? tr("Draft criteria") : tr("Suggest more"));
        m_spark->setSymbol(QStringLiteral("sparkles"));
        m_spark->setAccessibleName(m_spark->text());
        // Busy is kept on the row, not on the button, so a button rebuilt while a write is under
        // way comes back busy.
        m_spark->setBusy(m_busy);
        const QStringList criteria = *suggested;
        connect(m_spark, &QAbstractButton::clicked, this, [this, criteria] { draftCriteria(criteria); });
        m_rightLine->addWidget(m_spark, 0, Qt::AlignVCenter);
    } else {
        m_rightLine->addWidget(new StatusPill(theme.styles().statusPill, m_entry.row.meta.status), 0, Qt::AlignVCenter);
    }
    m_right->adjustSize();
    m_right->updateGeometry();
}

QString CriteriaRow::summary() const
{
    return m_summary->text();
}

QString CriteriaRow::draftText() const
{
    return m_draftText ? m_draftText->text() : QString();
}

QString CriteriaRow::failure() const
{
    // The hidden label may still hold the words of an earlier failure, so its text counts only
    // while it is shown.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

int CriteriaRow::arrangement() const
{
    auto *fit = static_cast<FirstFit *>(m_fit);
    return fit->choice(fit->geometry().width());
}

QCoro::Task<> CriteriaRow::draftCriteria(QStringList criteria)
{
    // What is needed after the first wait is taken into locals now, since the row may be deleted
    // while the coroutine sleeps or writes; from then on no member may be touched before self is
    // checked. The panel is guarded separately: if the row has gone but the panel is still there,
    // the saved story is opened all the same.
    QPointer<CriteriaRow> self(this);
    QPointer<QWidget> panel = m_panel;
    QPointer<ProjectModel> model = &m_context.model;
    const HomeNav nav = m_context.nav;
    const QString id = m_entry.row.id;
    m_busy = true;
    if (m_spark)
        m_spark->setBusy(true);
    m_failure->hide();

    // The write goes on when the row or its page goes meanwhile; only the view's part waits for them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(900));
    if (!model)
        co_return;
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(*model).criteria().draft(id, criteria);
    } catch (const std::exception &error) {
        failure = tr("Couldn't save the criteria: ") + errorMessage(error);
    }
    if (self) {
        if (failure) {
            m_failure->setText(*failure);
            m_failure->show();
        }
        m_busy = false;
        // m_spark is read again because setEntry() may have replaced or removed the button during
        // the wait.
        if (m_spark)
            m_spark->setBusy(false);
    }
    // A failure stays on the row to be read; the story opens on a draft that was saved.
    if (!failure && panel)
        nav.open(id);
}

MissingCriteria::MissingCriteria(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_list(new QVBoxLayout)
    , m_empty(new EmptyNote(context.theme, tr("Every open story has at least 2 criteria.")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_empty);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addLayout(m_list);
    column->addStretch(1);

    // The owner names in the summaries come from the account, not from the project's files or
    // versions, so a change of people needs the connection below.
    m_refresh = new ProjectRefresh(context.model, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions},
                                   [this](const FileChanges &) { refresh(); }, this);
    connect(&context.account, &Account::peopleChanged, m_refresh, [this] { m_refresh->later(); });
    refresh();
}

QList<CriteriaRow *> MissingCriteria::rows() const
{
    QList<CriteriaRow *> result;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<CriteriaRow *>(m_list->itemAt(i)->widget()))
            result.append(row);
    }
    return result;
}

bool MissingCriteria::isEmptyShown() const
{
    // isHidden() tells whether the note was switched off, so the answer is right even before the
    // page is on screen, when isVisible() would be false.
    return !m_empty->isHidden();
}

void MissingCriteria::refresh()
{
    m_refresh->drop();
    const QList<ThinStory> entries = baThinStories(m_context.model);
    const auto make = [this](const ThinStory &entry) {
        auto *row = new CriteriaRow(m_context, this);
        row->setEntry(entry);
        return row;
    };
    // Existing rows are updated in place, which is what lets a busy state or a failure text
    // outlive a change in the project.
    const auto update = [](CriteriaRow *row, const ThinStory &entry) {
        row->setEntry(entry);
        return true;
    };
    followRows(*m_list, m_rows, entries, make, update,
               {.separator = [this] { return inThemeColor(new Rule({}), m_context.theme, Token::line); }});
    m_empty->setVisible(entries.isEmpty());
}

} // namespace Homes::Analyst
