/*
 * Lays out the release checklist beside the deployment environments and keeps both in step with
 * the project model. Each half has a refresh function, run once at the end of the constructor and
 * again when its ProjectRefresh reports a change. A click travels from a row's toggle signal to
 * toggle(), which hands the edit to the project's records and never touches the rows itself; they
 * change when refreshChecklist() next reads the model. Checklist rows are reused, while
 * environment rows are thrown away and rebuilt whenever their list differs.
 */
#include "views/homes/devops/devops_sections.h"

#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "views/controls/dot.h"
#include "views/homes/frame/home_styles.h"
#include "views/layouts/followed_rows.h"
#include "views/project/project_refresh.h"
#include "views/stories/progress_bar.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/devops/ops_check.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/proportional_columns.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

namespace Homes::DevOps {

using Color::Token;

namespace {

// Makes a panel's content widget and hands its layout back through column. The widget has no
// parent yet, so the caller must give it to a panel.
QWidget *body(QVBoxLayout *&column)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return content;
}

} // namespace

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_bar(new ProgressBar(m_barLook, 0, 6))
    , m_noItems(new EmptyNote(context.theme, tr("Nothing on the checklist yet.")))
    , m_rows(new QVBoxLayout)
    , m_failure(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
    , m_noEnvironments(new EmptyNote(context.theme, tr("No environments connected yet.")))
    , m_environmentRows(new QVBoxLayout)
{
    Theme &theme = context.theme;
    // Both colours belong to the current appearance, so this runs once now and again after every
    // appearance change.
    const auto restyleBar = [this, &theme] {
        m_barLook = {theme.styles().colors[Token::active], theme.styles().colors[Token::stGreen]};
        m_bar->update();
    };
    restyleBar();
    connect(&theme, &Theme::appearanceChanged, this, restyleBar);
    // The panel's hint carries the count.
    m_bar->setSpoken(false);
    m_bar->setEasing(500);
    auto *columns = new ProportionalColumns({3, 2}, 20, 832, false, this);

    QVBoxLayout *checklist = nullptr;
    QWidget *checklistBody = body(checklist);
    checklist->addWidget(m_bar);
    checklist->addSpacing(8);
    m_noItems->setContentsMargins(0, 4, 0, 4);
    checklist->addWidget(m_noItems);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    checklist->addLayout(m_rows);
    m_failure->setWrapping();
    m_failure->setContentsMargins(0, 6, 0, 0);
    m_failure->hide();
    checklist->addWidget(m_failure);
    checklist->addStretch(1);
    // The zero counts only stand in until refreshChecklist() sets the real hint below.
    m_checklistPanel = new Panel(theme, tr("Release checklist"), tr("%1 of %2 done").arg(0).arg(0), nullptr, checklistBody);
    columns->addWidget(m_checklistPanel);

    QVBoxLayout *environments = nullptr;
    QWidget *environmentsBody = body(environments);
    m_noEnvironments->setContentsMargins(0, 4, 0, 4);
    environments->addWidget(m_noEnvironments);
    m_environmentRows->setContentsMargins(0, 0, 0, 0);
    m_environmentRows->setSpacing(0);
    environments->addLayout(m_environmentRows);
    auto *footnote = new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                              tr("Deploys and CI connect after the MVP; this list is a placeholder."));
    footnote->setWrapping();
    footnote->setContentsMargins(0, 8, 0, 0);
    environments->addWidget(footnote);
    environments->addStretch(1);
    columns->addWidget(new Panel(theme, tr("Environments"), std::nullopt, nullptr, environmentsBody));

    new ProjectRefresh(context.model, {ProjectChanges::Kind::Records, {QStringLiteral("checklist")}},
                       [this](const FileChanges &) { refreshChecklist(); }, this);
    new ProjectRefresh(context.model, {ProjectChanges::Kind::Facts}, [this](const FileChanges &) { refreshEnvironments(); },
                       this);
    // These come last because they write to the panel, the notes and the layouts set up above;
    // m_checklistPanel, for one, has no value before its line.
    refreshChecklist();
    refreshEnvironments();
}

QList<ChecklistRow *> Sections::checks() const
{
    QList<ChecklistRow *> rows;
    // The cast is unchecked, so nothing but checklist rows may ever be put in m_rows.
    for (int i = 0; i < m_rows->count(); ++i)
        rows.append(static_cast<ChecklistRow *>(m_rows->itemAt(i)->widget()));
    return rows;
}

QString Sections::failure() const
{
    // isHidden() asks whether the text itself was hidden, so the answer also holds while the whole
    // page is not on screen.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

QString Sections::environmentsEmptyText() const
{
    return m_noEnvironments->isHidden() ? QString() : m_noEnvironments->text();
}

QList<QStringList> Sections::environments() const
{
    QList<QStringList> rows;
    for (int i = 0; i < m_environmentRows->count(); ++i) {
        QStringList texts;
        // The texts come in the order they became children of the row, so the order in which
        // environmentRow() adds name, detail and status is the order callers get.
        for (const Text *text : m_environmentRows->itemAt(i)->widget()->findChildren<Text *>())
            texts.append(text->text());
        rows.append(texts);
    }
    return rows;
}

void Sections::refreshChecklist()
{
    const QList<ChecklistItem> items = m_context.model.checklist();
    qsizetype done = 0;
    for (const ChecklistItem &item : items)
        done += item.done ? 1 : 0;
    m_checklistPanel->setHint(tr("%1 of %2 done").arg(done).arg(items.size()));
    // Rounded to a whole percent: 2 of 3 done gives 67. An empty list gives 0 and avoids dividing
    // by zero.
    m_bar->setPct(items.isEmpty() ? 0 : int(std::lround(100.0 * double(done) / double(items.size()))));
    m_noItems->setVisible(items.isEmpty());

    // Rows are kept by id and shown in place; only a new item gets a new row.
    const auto first = [&](const ChecklistItem &item) { return &item == &items.first(); };
    followRows(*m_rows, m_checks, items, [&](const ChecklistItem &item) {
        auto *row = new ChecklistRow(m_context, item, first(item));
        // Captures only this, because the connection outlives the call while items and first do
        // not.
        connect(row, &ChecklistRow::toggle, this, [this](const ChecklistItem &shown) { toggle(shown); });
        return row;
    }, [&](ChecklistRow *row, const ChecklistItem &item) {
        // The position is passed again for a kept row, since removing or reordering items can make
        // another row the first, the one without a rule.
        row->setItem(item, first(item));
        return true;
    });
}

// The item is taken by value because the coroutine goes on after its caller has returned, when a
// reference to the row's item might no longer be valid.
QCoro::Task<> Sections::toggle(ChecklistItem item)
{
    m_failure->hide();
    // The widget can be destroyed while the edit is pending. The guard is checked after the wait,
    // before any member is used; without it a late failure would write to a deleted text.
    QPointer self(this);
    try {
        co_await ProjectEdits::of(m_context.model).records().toggleChecklist(item);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_failure->setText(tr("Couldn't save it: %1").arg(errorMessage(error)));
        m_failure->show();
    }
}

void Sections::refreshEnvironments()
{
    const QList<DeployEnvironment> environments =
        m_context.model.factList<DeployEnvironment>(QStringLiteral("environments")).value_or(QList<DeployEnvironment>());
    // Other facts can change without touching the environments, and then the rows stay as they
    // are. A first call with no environments also ends here, with the empty note not yet hidden by
    // anything.
    if (environments == m_environments && m_environmentRows->count() == environments.size())
        return;
    m_environments = environments;
    // takeAt() gives up ownership of the layout item and leaves its widget alive, so both are
    // deleted by hand. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_environmentRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < environments.size(); ++i)
        m_environmentRows->addWidget(environmentRow(environments.at(i), i == 0));
    m_noEnvironments->setVisible(environments.isEmpty());
}

QWidget *Sections::environmentRow(const DeployEnvironment &environment, bool first)
{
    Theme &theme = m_context.theme;
    auto *row = new QWidget;
    if (!first)
        inThemeColor(Rule::over({}, row), theme, Token::line);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(12);
    // Any state other than "healthy" gets the grey dot and "Waiting", and its time is not shown.
    const bool healthy = environment.state == QLatin1String("healthy");
    const QFont nameFont = theme.area<HomeStyles>().itemTitle;
    const int baseline = QFontMetrics(nameFont).ascent();
    // The dot's centre sits 4.5 above the first baseline.
    auto *dotPlace = new QWidget;
    auto *dotColumn = new QVBoxLayout(dotPlace);
    // The last 4 is half the dot's size of 8, turning the centre into a top edge. An ascent of 14
    // gives 5.5, rounded to 6; a very small font stops at 0.
    dotColumn->setContentsMargins(0, std::max(0, int(std::lround(baseline - 4.5 - 4))), 0, 0);
    dotColumn->addWidget(inThemeColor(new Dot({{}, 8}), theme, healthy ? Token::stGreen : Token::lineStrong));
    line->addWidget(dotPlace, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new Text(theme, nameFont, Token::ink, environment.name));
    texts->addWidget(new Text(theme, theme.area<HomeStyles>().key, Token::muted, environment.detail));
    line->addLayout(texts, 1);

    auto *status = new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                            healthy ? tr("Healthy \u00b7 %1").arg(environment.when) : tr("Waiting"));
    // Keeps the status at its full width, so a narrow row takes space from the name and detail
    // instead.
    status->setMinimumWidth(status->sizeHint().width());
    // Puts the status on the name's baseline: with ascents of 14 and 11 it moves down by 3.
    status->setContentsMargins(0, std::max(0, baseline - status->fontMetrics().ascent()), 0, 0);
    line->addWidget(status, 0, Qt::AlignTop);
    return row;
}

} // namespace Homes::DevOps
