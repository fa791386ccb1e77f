/*
 * Builds the card's widgets once, then refills them from the project model. The setter and the
 * model's signals all end in refresh(), which works out the epic rows afresh, looks for the one
 * with the card's id and hides the body when there is none. Edits go the other way: a choice in
 * the release menu becomes a StoryEdit handed to the writer. The panel and the badge's outline are
 * painted by the card itself, beneath its child widgets.
 */
#include "views/stories/epic_card_view.h"

#include "core/account/roles.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/stories/progress_bar.h"
#include "views/controls/rule.h"
#include "views/stories/card_panel_p.h"
#include "views/stories/release_menu.h"
#include "views/stories/source_link_view.h"
#include "views/stories/status_pill.h"
#include "views/stories/story_line.h"
#include "views/stories/story_styles.h"
#include "views/stories/story_write_p.h"
#include "views/theme/styles.h"

#include <QEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The style structs and the model are kept by reference, so they must outlive the card. Most
// children start without a parent and get one when their layout is installed. m_list has to stay
// declared before m_listLayout, because the layout is constructed on it.
EpicCardView::EpicCardView(const Styles &styles, const StoryStyles &stories, ProjectModel &model, StoryWriter write,
                           QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_stories(stories)
    , m_model(model)
    , m_write(std::move(write))
    , m_body(new QWidget)
    , m_key(plainLabel(QString()))
    , m_pill(new StatusPill(styles.statusPill, QString()))
    , m_badge(plainLabel(tr("Epic")))
    , m_source(new SourceLinkView(stories.sourceLink))
    , m_progress(new ProgressBar(styles.progress, 0, stories.card.progressHeight))
    , m_pct(plainLabel(QString()))
    , m_release(new ReleaseMenu(stories.field, model))
    , m_summary(plainLabel(QString()))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_failure(plainLabel(QString()))
{
    const StoryCardStyle &s = stories.card;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // All content sits in m_body, so hiding that one widget empties the card while the card's own
    // visibility stays with whoever placed it.
    outer->addWidget(m_body);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(s.paddingX, s.paddingY, s.paddingX, s.paddingY);
    layout->setSpacing(s.spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(s.headerSpacing);
    header->addWidget(m_key);
    header->addWidget(m_pill);
    m_badge->setFixedHeight(s.badgeHeight);
    m_badge->setContentsMargins(s.badgePaddingX, 0, s.badgePaddingX, 0);
    header->addWidget(m_badge);
    header->addStretch(1);
    header->addWidget(m_source);
    layout->addLayout(header);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(s.headerSpacing);
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_pct);
    layout->addLayout(progress);

    auto *release = new QVBoxLayout;
    release->setSpacing(s.fieldSpacing);
    release->addWidget(new FieldLabel(stories.field, tr("Release")));
    m_release->setMaximumWidth(s.releaseMaxWidth);
    auto *leading = new QHBoxLayout;
    // The menu takes the width on offer up to its maximum; the spacer after it absorbs the rest
    // and keeps the menu at the leading edge.
    leading->addWidget(m_release, 1);
    leading->addStretch(0);
    release->addLayout(leading);
    layout->addLayout(release);

    layout->addWidget(m_summary);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    layout->addWidget(m_list);
    m_failure->setWordWrap(true);
    m_failure->hide();
    layout->addWidget(m_failure);

    connect(m_release, &ReleaseMenu::releaseChosen, this, [this](const QString &id, const QString &name) {
        // An empty name arrives here when the menu's first entry is chosen, meaning no release.
        runStoryEdit(m_write, StoryEdit{id, StoryEdit::Field::release, name}, m_meta.key, m_failure);
    });
    // The epic's own data is read again only when its file is named or the model was reset; if the
    // file or its story is gone, value_or keeps the last known data. The refresh runs for any
    // change, since other files can alter the epic's points and stories.
    connect(&m_model, &ProjectModel::filesChanged, this, [this](const RowChanges &changes) {
        if (changes.reset || changes.inserted.contains(m_id) || changes.updated.contains(m_id))
            m_meta = m_model.files().value(m_id).story.value_or(m_meta);
        refresh();
    });
    connect(&m_model, &ProjectModel::versionsChanged, this, &EpicCardView::refresh);
    dress();
    refresh();
}

void EpicCardView::setEpic(const QString &id, const StoryMeta &meta)
{
    m_id = id;
    m_meta = meta;
    refresh();
}

bool EpicCardView::isShown() const
{
    // isHidden() tells only whether the body itself was hidden, so the answer holds even before
    // the window is on screen.
    return !m_body->isHidden();
}

QString EpicCardView::summary() const
{
    return m_summary->text();
}

QString EpicCardView::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void EpicCardView::refresh()
{
    const QList<EpicRow> epics = Planning::epics(m_model.files(), m_model.versions());
    const auto epic = std::find_if(epics.cbegin(), epics.cend(), [this](const EpicRow &row) { return row.id == m_id; });
    m_body->setVisible(epic != epics.cend());
    // Repaint before the early return, because the painted panel must vanish along with the body.
    update();
    if (epic == epics.cend())
        return;

    m_key->setText(m_meta.key);
    m_pill->setStatus(epic->status);
    const auto file = m_model.files().constFind(m_id);
    m_source->setSource(file == m_model.files().cend() ? std::nullopt : std::optional(file->source));
    m_progress->setPct(int(epic->pct));
    m_pct->setText(QStringLiteral("%1%").arg(epic->pct));
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    // Nothing is passed as inherited, so the menu shows the epic's own release or "No release".
    m_release->setRelease(m_id, m_meta.release, std::nullopt);
    // Someone who is not a member of the project is judged with an empty list of roles.
    m_release->setEditable(canEdit(member ? member->roles : QList<Role>()));
    // Only the exact status "done" counts: stories that are done, done and at another status give
    // "2 of 3 stories done".
    const auto done = std::count_if(epic->stories.cbegin(), epic->stories.cend(),
                                    [](const StoryRow &story) { return story.meta.status == u"done"; });
    m_summary->setText(tr("%1 of %2 points done · %3 of %4 stories done")
                           .arg(epic->donePoints)
                           .arg(epic->points)
                           .arg(done)
                           .arg(epic->stories.size()));

    // takeAt() hands over the layout item but deleting it leaves its widget alive, so both are
    // deleted. Pointers obtained earlier from lines() are invalid after this.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lines.clear();
    for (const StoryRow &story : epic->stories) {
        // Each story adds a rule and then its line, so the first rule also parts the list from the
        // summary.
        m_listLayout->addWidget(new Rule({m_stories.card.border}));
        auto *line = new StoryLine(m_stories.line, m_styles.statusPill, story);
        connect(line, &StoryLine::openRequested, this, &EpicCardView::openRequested);
        m_listLayout->addWidget(line);
        m_lines.append(line);
    }
    m_list->setVisible(!m_lines.isEmpty());
}

void EpicCardView::paintEvent(QPaintEvent *)
{
    if (isShown())
        paintCardPanel(this, m_stories.card);
    if (isShown() && !m_badge->isHidden()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_stories.card.border, 1));
        // The badge's geometry is relative to m_body, hence the shift into the card's coordinates.
        // The half-pixel inset keeps the 1-wide outline inside: a 40 by 18 badge gives a 39 by 17
        // capsule with radius 8.5.
        const QRectF badge = QRectF(m_badge->geometry().translated(m_body->pos())).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    }
}

void EpicCardView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        dress();
    QWidget::changeEvent(event);
}

void EpicCardView::dress()
{
    const StoryCardStyle &s = m_stories.card;
    dressLabel(m_key, s.keyFont, s.key);
    dressLabel(m_badge, s.badgeFont, s.badge);
    dressLabel(m_pct, s.pctFont, s.key);
    dressLabel(m_summary, s.smallFont, s.muted);
    dressLabel(m_failure, s.smallFont, s.failure);
    // Recolours the rules already in the list; those made by a later refresh() get the colour when
    // constructed.
    for (Rule *rule : m_list->findChildren<Rule *>())
        rule->setColor(s.border);
}
