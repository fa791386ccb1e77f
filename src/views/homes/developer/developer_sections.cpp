/*
 * Builds the developer's page once and then keeps it matched to the project and the account. The
 * constructor lays out the fixed frame: a banner column, the "Coming next" line, one block for
 * each status group, and the story panel. refresh() does the updating, in one pass over the
 * account's stories: banners, line, groups, done line, hint, then the detail. Model, account,
 * appearance and pick() reach it through m_refresh, so a handler asks for a refresh and doesn't
 * touch the widgets itself. Story ids tie the passes together: lines, failures and the picked
 * story are all looked up by id, which lets widgets outlive the rows they were made from.
 */
#include "views/homes/developer/developer_sections.h"

#include "core/account/account.h"
#include "core/homes/dev_rules.h"
#include "core/project/project_model.h"
#include "views/homes/developer/changed_banner.h"
#include "views/homes/developer/story_detail.h"
#include "views/homes/developer/story_line.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/controls/label_p.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/followed_rows.h"
#include "views/layouts/proportional_columns.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>

namespace Homes::Developer {

using Color::Token;

namespace {

// The width of the whole Sections widget, not of the detail, from which the detail sets its two
// lower blocks side by side: 632 splits, 631 stacks. refresh() and resizeEvent() must compare in
// the same way, or a new detail would differ from a resized one.
constexpr int splitFrom = 632;

} // namespace

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_bannerColumn(new QVBoxLayout)
    , m_comingNext(new QLabel)
    , m_done(new Text(context.theme, context.theme.area<HomeStyles>().meta, Token::muted))
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_bannerColumn->setContentsMargins(0, 0, 0, 0);
    m_bannerColumn->setSpacing(20);
    column->addLayout(m_bannerColumn);
    m_comingNext->setTextFormat(Qt::RichText);
    m_comingNext->setWordWrap(true);
    column->addWidget(m_comingNext);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(12);
    for (const DevGroup &group : devGroups()) {
        auto *block = new QWidget;
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(0);
        auto *header = new QHBoxLayout;
        header->setContentsMargins(8, 0, 8, 0);
        header->setSpacing(8);
        header->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, group.label));
        auto *count = new Text(theme, theme.area<HomeStyles>().key, Token::muted);
        header->addWidget(count);
        header->addStretch(1);
        blockColumn->addLayout(header);
        auto *nothing = new Text(theme, theme.area<HomeStyles>().note, Token::muted, tr("Nothing here."));
        nothing->setContentsMargins(8, 6, 8, 6);
        blockColumn->addWidget(nothing);
        auto *rows = new QVBoxLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        blockColumn->addLayout(rows);
        listColumn->addWidget(block);
        // One entry for each of devGroups(), in its order. refresh() pairs m_groups[g] with
        // devGroups().at(g) by index, so neither may be reordered or filtered alone.
        m_groups.append(Group{count, nothing, rows, {}});
    }
    m_done->setContentsMargins(8, 0, 8, 0);
    m_done->setWrapping();
    listColumn->addWidget(m_done);
    listColumn->addStretch(1);
    m_stories = new Panel(theme, tr("My stories"), QString(), nullptr, list);
    // Shares the second column with the detail: refresh() hides this panel while a story is
    // selected and shows it otherwise.
    m_emptyStory = new Panel(theme, tr("Story"), std::nullopt, nullptr,
                             new EmptyNote(theme, tr("No stories assigned to you.")));

    auto *pair = new QWidget;
    m_columns = new ProportionalColumns({5, 6}, 20, 832, false, pair);
    m_columns->addWidget(m_stories);
    m_columns->addWidget(m_emptyStory);
    column->addWidget(pair);

    m_refresh = new ProjectRefresh(context.model, {planKinds | ProjectChanges::Kind::Records},
                                   [this](const FileChanges &) { refresh(); }, this);
    const auto later = [this] { m_refresh->later(); };
    connect(&context.account, &Account::peopleChanged, this, later);
    connect(&context.account, &Account::meIdChanged, this, later);
    connect(&theme, &Theme::appearanceChanged, this, later);
    // Fills the frame before the constructor returns, so the accessors answer at once. It has to
    // come after m_refresh is set, because refresh() uses it first thing.
    refresh();
}

void Sections::pick(const QString &id)
{
    // Only notes the wish. selectedId() keeps giving the former story until the refresh has run,
    // and devSelected() then settles the selection from the account's stories and this id.
    m_picked = id;
    m_refresh->later();
}

void Sections::refresh()
{
    m_refresh->drop();
    const ProjectModel &model = m_context.model;
    const QList<StoryRow> mine = devMyStories(model, m_context.account.me());

    // Banners, kept by story.
    QList<StoryRow> changed;
    for (const StoryRow &row : mine) {
        if (devChanged(row.meta))
            changed.append(row);
    }
    // The report can be called when an acknowledgement ends after this widget is gone, so it holds
    // a guarded pointer and not a bare this.
    const QPointer<Sections> self(this);
    followRows(*m_bannerColumn, m_banners, changed, [&](const StoryRow &row) {
        return new ChangedBanner(m_context, row, [self](const QString &id, const std::optional<QString> &failure) {
            if (!self)
                return;
            // Stores the outcome by story and leaves the banner alone; the loop below hands stored
            // failures to the banners on each refresh. An entry outlasts its banner, so the
            // sentence is back if the story is marked as changed again.
            if (failure)
                self->m_failures.insert(id, *failure);
            else
                self->m_failures.remove(id);
        });
    }, [](ChangedBanner *banner, const StoryRow &row) {
        banner->setRow(row);
        return true;
    });
    // Pairs by position: this counts on followRows() leaving m_banners with one banner per changed
    // row, in the same order. A story without a stored failure gets nullopt, which clears an older
    // sentence.
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const auto failure = m_failures.constFind(changed.at(i).id);
        m_banners.at(i)->setFailure(failure == m_failures.cend() ? std::nullopt : std::optional<QString>(*failure));
    }

    // The "Coming next" line; the hint reads the same lifecycle.
    const Lifecycle cycle = lifecycle(model);
    if (const std::optional<DevComingNext> next = devComingNext(cycle)) {
        const Tokens &colors = m_context.theme.styles().colors;
        // Font and colour are set again on each refresh, and the span below carries its colour in
        // the markup, so a change of appearance reaches this label through refresh().
        dressLabel(m_comingNext, m_context.theme.area<HomeStyles>().note, colors[Token::muted]);
        const QString count = next->ready == 1 ? tr("1 story") : tr("%1 stories").arg(next->ready);
        // The label is rich text, so the release name is escaped. Both arg() calls fill their two
        // places in a single pass, so a release named "R%2" keeps its "%2".
        m_comingNext->setText(tr("Coming next \u00b7 %1 \u00b7 %2 ready to start")
                                  .arg(QStringLiteral("<span style=\"font-weight:500; color:%1\">%2</span>")
                                           .arg(colors[Token::text2].name(), next->release.toHtmlEscaped()),
                                       count));
        m_comingNext->show();
    } else {
        m_comingNext->hide();
        m_comingNext->clear();
    }

    // The groups, their rows kept by story.
    const std::optional<StoryRow> selected = devSelected(mine, m_picked);
    QHash<QString, StoryLine *> lines;
    QList<QList<StoryLine *>> shownByGroup;
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        Group &group = m_groups[g];
        const QList<StoryRow> rows = devGroupRows(mine, devGroups().at(g));
        group.count->setText(QString::number(rows.size()));
        group.nothing->setVisible(rows.isEmpty());
        QList<StoryLine *> shown;
        shown.reserve(rows.size());
        for (const StoryRow &row : rows) {
            // Taking a line out of m_lines marks it as still used. With lines for A, B and C and
            // rows A, C and D, lines A and C are reused, D is created, and B is left in m_lines
            // for deletion below. A line is given out once, so this expects a story in one group
            // at most.
            StoryLine *line = m_lines.take(row.id);
            if (!line) {
                line = new StoryLine(m_context, row);
                // A copy for the click handler, which lives as long as the line, while row refers
                // into a list that ends with this pass.
                const QString id = row.id;
                connect(line, &QAbstractButton::clicked, this, [this, id] { pick(id); });
            } else if (line->row() != row) {
                line->setRow(row);
            }
            line->setSelected(selected && selected->id == row.id);
            shown.append(line);
            lines.insert(row.id, line);
        }
        shownByGroup.append(shown);
    }
    // Must run before the leftover lines are deleted: group.lines still names them, and place()
    // takes them out of their layouts.
    place(shownByGroup);
    for (StoryLine *gone : std::as_const(m_lines))
        gone->deleteLater();
    m_lines = lines;

    QStringList done;
    for (const StoryRow &row : mine) {
        if (row.meta.status == QLatin1String("done"))
            done.append(row.meta.key);
    }
    // Keys K1 and K2 give "Done: K1, K2", in the order of the account's stories. Without a done
    // story the text is emptied and the label hidden, so doneLine() is empty.
    m_done->setText(done.isEmpty() ? QString() : tr("Done: ") + done.join(QStringLiteral(", ")));
    m_done->setVisible(!done.isEmpty());
    m_stories->setHint(devHint(model, mine, cycle));

    // The detail of the selected story.
    if (selected) {
        if (m_detail) {
            m_detail->setRow(*selected);
        } else {
            // The split is passed in here because creating the detail brings no resize of this
            // widget; later widths arrive through resizeEvent().
            m_detail = new StoryDetail(m_context, *selected, width() >= splitFrom);
            m_columns->addWidget(m_detail);
        }
        m_emptyStory->hide();
    } else {
        if (m_detail) {
            m_detail->deleteLater();
            // Cleared at once although the widget lives on until the event loop deletes it:
            // detail(), selectedId() and resizeEvent() go by this pointer.
            m_detail = nullptr;
        }
        m_emptyStory->show();
    }
}

void Sections::place(const QList<QList<StoryLine *>> &shownByGroup)
{
    // Most changes move a row or two: lines that stay keep their layout items, and with
    // them the sizes the layout has measured. Lines leave every group before any joins
    // another, so that none is in two layouts at once.
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        Group &group = m_groups[g];
        const QSet<StoryLine *> kept(shownByGroup[g].cbegin(), shownByGroup[g].cend());
        for (StoryLine *line : std::as_const(group.lines)) {
            if (!kept.contains(line))
                group.rows->removeWidget(line);
        }
    }
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        Group &group = m_groups[g];
        const QList<StoryLine *> &shown = shownByGroup[g];
        // After step i, places 0 to i hold the lines wanted there. From A, B, C to C, A, B only C
        // moves: it is taken from place 2 and put in at 0, after which A and B already match. Past
        // the end itemAt() gives null and the line is inserted.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QLayoutItem *item = group.rows->itemAt(int(i));
            if (item && item->widget() == shown[i])
                continue;
            if (group.rows->indexOf(shown[i]) >= 0)
                group.rows->removeWidget(shown[i]);
            group.rows->insertWidget(int(i), shown[i]);
        }
        // The next call compares against this list to find the lines that left, and groups()
        // returns it.
        group.lines = shown;
    }
}

void Sections::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_detail)
        m_detail->setSplit(width() >= splitFrom);
}

QList<ChangedBanner *> Sections::banners() const
{
    // Read from the layout and not from m_banners, so the result is the order on screen; items
    // that hold no banner are skipped.
    QList<ChangedBanner *> result;
    for (int i = 0; i < m_bannerColumn->count(); ++i) {
        if (auto *banner = qobject_cast<ChangedBanner *>(m_bannerColumn->itemAt(i)->widget()))
            result.append(banner);
    }
    return result;
}

QList<QList<StoryLine *>> Sections::groups() const
{
    QList<QList<StoryLine *>> result;
    for (const Group &group : m_groups)
        result.append(group.lines);
    return result;
}

QString Sections::selectedId() const
{
    return m_detail ? m_detail->row().id : QString();
}

QString Sections::hint() const
{
    return m_stories->hint();
}

QString Sections::comingNext() const
{
    // isHidden() tells whether the label itself was hidden, so the answer is right even before the
    // window is shown, when isVisible() would be false. doneLine() and showsEmptyStory() rely on
    // the same.
    return m_comingNext->isHidden() ? QString() : m_comingNext->text();
}

QString Sections::doneLine() const
{
    return m_done->isHidden() ? QString() : m_done->text();
}

bool Sections::showsEmptyStory() const
{
    return !m_emptyStory->isHidden();
}

} // namespace Homes::Developer
