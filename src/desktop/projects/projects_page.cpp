/*
 * Builds the projects home's page: a greeting with buttons, the drafts waiting for the user, the
 * filtered grid of project cards, and the recent activity. The constructor makes the fixed frame
 * once; after that, signals from the overview, the account and the home call the refresh methods,
 * which read the current state afresh and rebuild their part. Project cards and the composer are
 * the parts kept across refreshes. Width travels a loop of its own: the frame's resize sets the
 * home's page width, whose change signal rearranges header, columns and grid. Clicks change
 * nothing here directly but go to the home as a sheet or filter, or to the router as a target and
 * project.
 */
#include "desktop/projects/projects_page.h"

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/overview/overview.h"
#include "core/text/date_ago.h"
#include "desktop/desk_paint_p.h"
#include "desktop/projects/desk_projects.h"
#include "desktop/projects/project_card.h"
#include "desktop/projects/projects_blocks.h"
#include "views/controls/dot.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/load_failed.h"
#include "views/controls/project_tile.h"
#include "views/controls/push_button.h"
#include "views/controls/skeleton.h"
#include "views/new_project/start_composer.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

using Color::Token;
using namespace ProjectsBlocks;

namespace {

//! One role filter: its title and count, on the panel colour while current.
class FilterChip : public LayoutButton
{
public:
    // The current state is fixed when the chip is made: colours and paintEvent() follow the
    // argument, not the button's checked state. A change of filter is shown by making the chips
    // anew in refreshChips().
    FilterChip(const ProjectsStyles &styles, const QString &title, int count, bool current, QWidget *parent)
        : LayoutButton(parent)
        , m_styles(styles)
        , m_current(current)
    {
        // Joins title and count, as in "Title 3", for the accessible name; on screen the two are
        // separate labels in fonts of their own.
        setText(title + QLatin1Char(' ') + QString::number(count));
        setAccessibleName(text());
        // Must come before setChecked(), which does nothing on a button that is not checkable.
        setCheckable(true);
        setChecked(current);
        setFixedHeight(26);
        const Tokens &c = styles.colors;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(4);
        row->addWidget(faceLabel(title, styles.page.chip, c[current ? Token::ink : Token::muted], this));
        row->addWidget(faceLabel(QString::number(count), styles.page.chipCount, c[Token::muted], this));
    }

protected:
    FocusRing focusRing() const override { return m_styles.focusRing(6); }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_current)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The chip leaves its lowest unit free for the shadow: at a height of 26 the face is 25
        // high, and the same shape moved down by 1 and painted first shows as a thin edge below
        // it.
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
        painter.fillPath(DeskPaint::rounded(box.translated(0, 1), 6), QColor(0, 0, 0, 15));
        painter.fillPath(DeskPaint::rounded(box, 6), m_styles.colors[Token::panel]);
    }

private:
    const ProjectsStyles &m_styles;
    bool m_current;
};

//! The chips' track: the side colour in an outlined rounded rectangle.
class ChipTrack : public QWidget
{
public:
    ChipTrack(const ProjectsStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, m_styles.colors[Token::side]);
        painter.setPen(QPen(m_styles.colors[Token::line], 1));
        painter.drawPath(shape);
    }

private:
    const ProjectsStyles &m_styles;
};

// Empties a layout and destroys its widgets at once. takeAt() hands over the item, and an item
// does not own its widget, so both are deleted; a spacer has no widget, and deleting null does
// nothing. Widgets inside a nested layout would be left alive, so this suits flat rows such as the
// chips.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

ProjectsPage::ProjectsPage(DeskProjects &home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    const ProjectsStyles &styles = home.styles();
    const ProjectsPageStyle &s = styles.page;
    // With this on, Qt fills the page with its palette's Window colour before painting, which is
    // why the page colour goes into the palette below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, styles.colors[Token::bg]);
    setPalette(palette);

    auto *centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    // The frame has the stretch and takes the whole width up to its maximum; past that, this empty
    // stretch and its twin share the rest, which keeps the frame centred.
    centre->addStretch(0);
    m_frame = new QWidget(this);
    m_frame->setMaximumWidth(s.maxWidth);
    m_frame->setContentsMargins(s.margin, s.margin, s.margin, s.marginBottom);
    // The frame is watched and not the page, as its width is already capped at the maximum and
    // carries the margins that eventFilter() takes off.
    m_frame->installEventFilter(this);
    centre->addWidget(m_frame, 1);
    centre->addStretch(0);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(s.partSpacing);

    m_header = new QWidget(m_frame);
    m_texts = new QWidget(m_header);
    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(s.textSpacing);
    m_greeting = styledLabel(QString(), s.greeting, styles.colors[Token::ink], m_texts);
    texts->addWidget(m_greeting);
    auto *summary = new ElidingLabel(QString(), m_texts);
    dressLabel(summary, s.summary, styles.colors[Token::text2]);
    summary->setWrapping();
    m_summary = summary;
    texts->addWidget(m_summary);
    // Stands in the same column as the summary; refreshHeader() shows one of the two and hides the
    // other.
    m_summarySkeleton = new QWidget(m_texts);
    auto *skeletonRow = new QHBoxLayout(m_summarySkeleton);
    skeletonRow->setContentsMargins(0, 3, 0, 3);
    skeletonRow->addWidget(new Skeleton(home.theme().styles().skeleton, 320, 13, 6, m_summarySkeleton));
    skeletonRow->addStretch(1);
    texts->addWidget(m_summarySkeleton);
    column->addWidget(m_header);

    auto *columns = new QWidget(m_frame);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, columns);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(s.partSpacing);
    m_mainColumn = new QWidget(columns);
    m_mainLayout = new QVBoxLayout(m_mainColumn);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(s.partSpacing);

    auto *projectsBlock = new QWidget(m_mainColumn);
    auto *projectsColumn = new QVBoxLayout(projectsBlock);
    projectsColumn->setContentsMargins(0, 0, 0, 0);
    projectsColumn->setSpacing(12);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(styledLabel(tr("Your projects"), s.projectsTitle, styles.colors[Token::ink], projectsBlock));
    auto *track = new ChipTrack(styles, projectsBlock);
    m_chipRow = new QHBoxLayout(track);
    m_chipRow->setContentsMargins(2, 2, 2, 2);
    m_chipRow->setSpacing(2);
    heading->addWidget(track);
    heading->addStretch(1);
    projectsColumn->addLayout(heading);
    // The slot under the heading. refreshProjects() puts the composer, the "no match" box or the
    // grid here and sees to it that one of them shows at a time.
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    projectsColumn->addLayout(m_content);
    m_mainLayout->addWidget(projectsBlock);
    m_mainLayout->addStretch(1);

    m_activityColumn = new QWidget(columns);
    auto *activityLayout = new QVBoxLayout(m_activityColumn);
    activityLayout->setContentsMargins(0, 0, 0, 0);
    m_activity = new Section(styles, tr("Recent activity"), QString(), m_activityColumn);
    activityLayout->addWidget(m_activity);
    activityLayout->addStretch(1);
    m_columns->addWidget(m_mainColumn, 1);
    m_columns->addWidget(m_activityColumn, 0);
    column->addWidget(columns);
    column->addStretch(1);

    // What a signal refreshes follows from who shows its data. Cards, needs and the loaded state
    // feed several parts, so they refresh the whole page, while new activity and a failure appear
    // in the activity box alone.
    Overview &overview = home.overview();
    connect(&overview, &Overview::cardsChanged, this, &ProjectsPage::refresh);
    connect(&overview, &Overview::needsChanged, this, &ProjectsPage::refresh);
    connect(&overview, &Overview::activityChanged, this, &ProjectsPage::refreshActivity);
    connect(&overview, &Overview::loadedChanged, this, &ProjectsPage::refresh);
    connect(&overview, &Overview::failureChanged, this, &ProjectsPage::refreshActivity);
    Account &account = home.account();
    connect(&account, &Account::projectsChanged, this, &ProjectsPage::refresh);
    connect(&account, &Account::peopleChanged, this, &ProjectsPage::refresh);
    connect(&account, &Account::workspaceMembersChanged, this, &ProjectsPage::refresh);
    connect(&home, &DeskProjects::workspaceChanged, this, &ProjectsPage::refresh);
    // Header, needs and activity cover the whole workspace whatever the filter, so the chips and
    // the grid are enough here. The search query does not even touch the chips, whose counts leave
    // it out.
    connect(&home, &DeskProjects::filterChanged, this, [this] {
        refreshChips();
        refreshProjects();
    });
    connect(&home, &DeskProjects::queryChanged, this, &ProjectsPage::refreshProjects);
    // These three parts depend on the page width: whether the header stacks, whether the activity
    // stands beside the projects, and how many columns the grid has.
    connect(&home, &DeskProjects::pageWidthChanged, this, [this] {
        arrangeHeader();
        arrangeColumns();
        refreshProjects();
    });
    // Has to come last: it fills the widgets and layouts made above.
    refresh();
}

// Hours 0 to 11 are morning, 12 to 17 afternoon and 18 to 23 evening, so 12 already says "Good
// afternoon" and 3 at night "Good morning". While the user is unknown the greeting goes without a
// name.
QString ProjectsPage::greeting(int hour, const std::optional<Person> &me)
{
    QString words = hour < 12 ? tr("Good morning") : hour < 18 ? tr("Good afternoon") : tr("Good evening");
    if (me)
        words += QStringLiteral(", ") + me->first();
    return words;
}

// Puts the sentence together from up to three parts. Two projects, one need and nothing unread
// give "You're in 2 projects. 1 thing needs you."; with unread messages their part follows before
// the full stop. Without a project the other two counts are ignored. One and many have texts of
// their own, so that they are translated separately.
QString ProjectsPage::summary(int projects, int needs, int unread)
{
    if (projects < 1)
        return tr("You're not in any projects here yet.");
    const QString count = projects == 1 ? tr("You're in %1 project.").arg(projects) : tr("You're in %1 projects.").arg(projects);
    const QString waiting = needs == 0   ? tr("Nothing needs you right now")
                            : needs == 1 ? tr("%1 thing needs you").arg(needs)
                                         : tr("%1 things need you").arg(needs);
    const QString messages = unread == 0   ? QString()
                             : unread == 1 ? tr(", and Vantoly has %1 new message").arg(unread)
                                           : tr(", and Vantoly has %1 new messages").arg(unread);
    return count + QLatin1Char(' ') + waiting + messages + QLatin1Char('.');
}

// The clock must be callable, as it is called right away for the greeting. The ages of the
// activity lines are worked out when the lines are built, so they follow at the next
// refreshActivity().
void ProjectsPage::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refreshHeader();
}

QString ProjectsPage::greetingText() const
{
    return m_greeting->text();
}

QString ProjectsPage::summaryText() const
{
    // isHidden() tells whether the label itself was hidden by refreshHeader(). isVisible() would
    // also be false while the window is not on screen yet, and the text would seem missing.
    return m_summary->isHidden() ? QString() : m_summary->text();
}

bool ProjectsPage::headerStacked() const
{
    return m_stacked;
}

QList<QAbstractButton *> ProjectsPage::headerButtons() const
{
    return m_buttons;
}

bool ProjectsPage::sideBySide() const
{
    return m_columns->direction() == QBoxLayout::LeftToRight;
}

int ProjectsPage::gridColumns() const
{
    return m_gridColumns;
}

QList<ProjectCard *> ProjectsPage::cards() const
{
    return m_shown;
}

bool ProjectsPage::activityPlaceholder() const
{
    // No flag is kept for the loading state: finding a Skeleton below the body tells that
    // refreshActivity() built the grey bars.
    return m_activityBody && m_activityBody->findChild<Skeleton *>();
}

bool ProjectsPage::nothingYet() const
{
    return m_nothing != nullptr;
}

// Reports the width inside the frame's margins, which the width limits are compared with: a frame
// 1000 wide with margins of 24 reports 952. The event is passed on, so the frame still lays itself
// out.
bool ProjectsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && event->type() == QEvent::Resize)
        m_home.setPageWidth(m_frame->contentsRect().width());
    return QWidget::eventFilter(watched, event);
}

QList<QWidget *> ProjectsPage::tabRegions() const
{
    // The order is that of the page from top to bottom. Needs, composer, empty box and grid are
    // null while they have not been made or have been removed, so a caller has to expect null
    // entries.
    return {m_header, m_needs, m_chipRow->parentWidget(), m_composer, m_empty, m_grid, m_activityColumn};
}

// The overview's needs and activity can name projects outside the home's current list; this set is
// what the refresh methods sift them with.
QSet<QString> ProjectsPage::workspaceIds() const
{
    QSet<QString> ids;
    for (const Project &project : m_home.projects())
        ids.insert(project.id);
    return ids;
}

void ProjectsPage::refresh()
{
    refreshHeader();
    refreshNeeds();
    refreshChips();
    refreshProjects();
    refreshActivity();
    arrangeColumns();
}

// Sets greeting and summary, then makes the buttons anew, since which ones there are depends on
// the workspace and on whether the user is its admin. arrangeHeader() comes at the end because it
// measures and places the new buttons.
void ProjectsPage::refreshHeader()
{
    const Account &account = m_home.account();
    const Overview &overview = m_home.overview();
    const QList<Project> projects = m_home.projects();
    const QSet<QString> ids = workspaceIds();
    int needs = 0;
    for (const Overview::Need &need : overview.needs())
        needs += ids.contains(need.project.id) ? 1 : 0;
    const QHash<QString, Overview::Card> cards = overview.cards();
    int unread = 0;
    // A project the overview has no card for yet adds the count of a default-made Card.
    for (const Project &project : projects)
        unread += cards.value(project.id).unread;

    m_greeting->setText(greeting(m_clock().time().hour(), account.me()));
    // With no projects the sentence needs nothing from the overview, so it shows at once;
    // otherwise the skeleton holds its place until the counts are loaded, rather than telling the
    // user too early that nothing waits.
    const bool known = projects.isEmpty() || overview.loaded();
    m_summary->setText(known ? summary(int(projects.size()), needs, unread) : QString());
    m_summary->setVisible(known);
    m_summarySkeleton->setVisible(!known);

    // The buttons follow the selected workspace and the user's part in it.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const ProjectsStyles &styles = m_home.styles();
    if (const std::optional<Workspace> workspace = m_home.workspace()) {
        const bool admin = m_home.isAdmin(*workspace);
        // Both variants open the same settings sheet; the admin's button differs in title and
        // symbol. Without a selected workspace neither is made, and "New project" stands alone.
        auto *people = admin ? new OutlineButton(styles, tr("Settings"), QStringLiteral("gearshape"), m_header)
                             : new OutlineButton(styles, tr("People"), QStringLiteral("person.2"), m_header);
        // The workspace is captured by value, as the local one is gone by the time of a click.
        connect(people, &QAbstractButton::clicked, this, [this, workspace] {
            m_home.setSheet(DeskProjects::Sheet{DeskProjects::Sheet::Kind::settings, workspace});
        });
        m_buttons.append(people);
        if (admin) {
            auto *invite = new OutlineButton(styles, tr("Invite"), QStringLiteral("person.badge.plus"), m_header);
            connect(invite, &QAbstractButton::clicked, this, [this, workspace] {
                m_home.setSheet(DeskProjects::Sheet{DeskProjects::Sheet::Kind::invite, workspace});
            });
            m_buttons.append(invite);
        }
    }
    auto *create = new PushButton(m_home.theme().styles().lime, tr("New project"), m_header);
    connect(create, &QAbstractButton::clicked, this,
            [this] { m_home.setSheet(DeskProjects::Sheet{DeskProjects::Sheet::Kind::project, {}}); });
    m_buttons.append(create);
    arrangeHeader();
}

// Decides between one line and two, then lays the header out from scratch. It must run after a
// change of the buttons or of the page width; the texts and buttons themselves are left as they
// are.
void ProjectsPage::arrangeHeader()
{
    const ProjectsPageStyle &s = m_home.styles().page;
    int row = m_texts->sizeHint().width();
    for (const QAbstractButton *button : std::as_const(m_buttons))
        row += s.headerSpacing + button->sizeHint().width();
    // One spacing more than the parts need is asked for. Texts 300 wide, buttons of 100 and 120
    // and a spacing of 16 make 300 + 116 + 136 = 552, so the header stacks when the page is
    // narrower than 568.
    m_stacked = row + s.headerSpacing > m_home.pageWidth();

    // A widget takes a new layout only when it has none, so the old one must go first. Deleting a
    // layout leaves its widgets alive, as they belong to the header; on the first call there is
    // none and nothing happens.
    delete m_header->layout();
    if (m_stacked) {
        auto *column = new QVBoxLayout(m_header);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(s.headerSpacing);
        column->addWidget(m_texts);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(s.stackedButtonSpacing);
        for (QAbstractButton *button : std::as_const(m_buttons))
            buttons->addWidget(button);
        buttons->addStretch(1);
        column->addLayout(buttons);
    } else {
        auto *line = new QHBoxLayout(m_header);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(s.headerSpacing);
        line->addWidget(m_texts, 0, Qt::AlignBottom);
        line->addStretch(1);
        for (QAbstractButton *button : std::as_const(m_buttons))
            line->addWidget(button, 0, Qt::AlignBottom);
    }
}

// Removes the section and, when a project of this workspace has a draft waiting, builds it again
// from nothing. The pointer and the row list are reset before the early return, because the rows
// died with the section and tabRegions() hands the pointer out.
void ProjectsPage::refreshNeeds()
{
    delete m_needs;
    m_needs = nullptr;
    m_needRows.clear();
    const QSet<QString> ids = workspaceIds();
    QList<Overview::Need> needs;
    for (const Overview::Need &need : m_home.overview().needs()) {
        if (ids.contains(need.project.id))
            needs.append(need);
    }
    if (needs.isEmpty())
        return;

    const ProjectsStyles &styles = m_home.styles();
    const ProjectsPageStyle &s = styles.page;
    const Tokens &c = styles.colors;
    m_needs = new Section(styles, tr("Needs you"), tr("across projects"), m_mainColumn);
    QList<QWidget *> rows;
    // Cut after the sifting, so the limit counts rows of this workspace; mid() gives the whole
    // list when it is shorter than the limit.
    for (const Overview::Need &need : needs.mid(0, s.maxNeeds)) {
        auto *row = new RowButton(styles, {0});
        // Both values go into one arg() call, which fills the places in a single pass: a name that
        // itself contains "%2" stays as it is. A file "Plan" at version 3 in the folder "Docs"
        // reads "Approve Plan v3 in Docs".
        QString title = tr("Approve %1 v%2").arg(need.name, QString::number(need.v));
        if (!need.folder.isEmpty())
            title += tr(" in %1").arg(need.folder);
        row->setAccessibleName(title);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        line->addWidget(new Dot({c[Token::stAmber], 7}, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Wrapped to two lines at most, breaking inside a name too long for a line.
        ElidingLabel *titleLabel = elidingFaceLabel(title, s.needTitle, c[Token::ink], row);
        titleLabel->setWrapping(2);
        texts->addWidget(titleLabel);
        // As high as its title's lines at the row's width.
        QSizePolicy policy = row->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        row->setSizePolicy(policy);
        const QString detail = tr("%1 drafted it").arg(need.author)
                               + (need.note.isEmpty() ? QString() : QStringLiteral(" · ") + need.note);
        texts->addWidget(elidingFaceLabel(detail, s.needDetail, c[Token::muted], row));
        line->addLayout(texts, 1);
        auto *projectBox = new QWidget(row);
        // Lets the pointer through to the row, so that a press on the tile or the project's name
        // counts as a press on the row.
        projectBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Caps the project's share of the line; a longer name is cut short there, and the draft's
        // title keeps the rest of the width.
        projectBox->setMaximumWidth(200);
        auto *projectRow = new QHBoxLayout(projectBox);
        projectRow->setContentsMargins(0, 0, 0, 0);
        projectRow->setSpacing(6);
        projectRow->addStretch(1);
        projectRow->addWidget(new ProjectTile(m_home.theme().styles().tile, m_home.cache(), need.project.key,
                                              need.project.name, need.project.color,
                                              need.project.logo().value_or(QUrl()), 18, projectBox));
        projectRow->addWidget(elidingFaceLabel(need.project.name, s.needProject, c[Token::muted], projectBox));
        line->addWidget(projectBox);
        line->addWidget(symbolLabel(QStringLiteral("arrow.right"), c[Token::muted], 12, row, 12));
        // Captures a copy of the need, as the list the loop runs over ends with this method.
        connect(row, &QAbstractButton::clicked, this, [this, need] { land(need.project, need.fileId); });
        rows.append(row);
        m_needRows.append(row);
    }
    m_needs->box()->addWidget(new List(styles, rows, m_needs));
    // Index 0 puts the new section above the projects block, which the constructor added first.
    m_mainLayout->insertWidget(0, m_needs);
}

// Makes one chip for each filter, with the number of the workspace's projects that pass it. The
// counts leave out the search query and the filter chosen now, so a chip tells what choosing it
// would give without a query.
void ProjectsPage::refreshChips()
{
    QLayout *row = m_chipRow;
    clearLayout(row);
    m_chips.clear();
    // Roles are looked up once for each project and then tested against filter after filter.
    QList<QList<Role>> roles;
    for (const Project &project : m_home.projects())
        roles.append(m_home.roles(project));
    for (const DeskProjects::Filter filter : DeskProjects::filters()) {
        const int count = int(std::count_if(roles.cbegin(), roles.cend(),
                                            [filter](const QList<Role> &held) { return DeskProjects::test(filter, held); }));
        auto *chip = new FilterChip(m_home.styles(), DeskProjects::title(filter), count, filter == m_home.filter(),
                                    row->parentWidget());
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { m_home.setFilter(filter); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
}

// Ends in one of three states: the composer when the workspace has no projects, a box when filter
// and query leave none, or the grid. Cards are kept by project id and used again, so a refresh
// updates a card in place unless its project or the people on it changed. The cards shown are
// listed afresh in grid order.
void ProjectsPage::refreshProjects()
{
    const ProjectsStyles &styles = m_home.styles();
    const QList<Project> projects = m_home.projects();
    QList<Project> visible;
    for (const Project &project : projects) {
        if (DeskProjects::test(m_home.filter(), m_home.roles(project)) && DeskProjects::matches(project.name, m_home.query()))
            visible.append(project);
    }

    const std::optional<Workspace> selected = m_home.workspace();
    // Without a selected workspace this is empty, and it still compares properly with the
    // composer's own: a composer made without a workspace is kept as long as none is selected.
    const std::optional<QString> workspaceId = selected ? std::optional(selected->id) : std::nullopt;
    // The composer stays through refreshes while it is wanted, with what was typed and
    // the creation it runs; another workspace gets a composer of its own.
    if (m_composer && (!projects.isEmpty() || m_composer->workspaceId() != workspaceId)) {
        delete m_composer;
        m_composer = nullptr;
    }
    delete m_empty;
    m_empty = nullptr;
    m_shown.clear();
    if (m_gridLayout) {
        // Takes the cards off the grid without destroying them. The item is deleted but its widget
        // stays a child of the grid, hidden, and those still wanted are placed and shown again
        // below; cards filtered out wait in m_cards.
        while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
            if (item->widget())
                item->widget()->hide();
            delete item;
        }
    }

    if (projects.isEmpty()) {
        if (!m_composer) {
            m_composer = new StartComposer(m_home.theme().styles(), m_home.account(), m_home.router(), workspaceId, {},
                                           m_mainColumn);
            connect(m_composer, &StartComposer::setUp, this,
                    [this] { m_home.setSheet(DeskProjects::Sheet{DeskProjects::Sheet::Kind::project, {}}); });
            m_content->addWidget(m_composer);
        }
        if (m_grid)
            m_grid->hide();
        return;
    }
    if (visible.isEmpty()) {
        m_empty = new Empty(styles, tr("No projects match."), m_mainColumn);
        m_content->addWidget(m_empty);
        if (m_grid)
            m_grid->hide();
        return;
    }

    // The grid and its new-project cell are made when there is first something to show and are
    // only hidden later, since the kept cards are children of the grid.
    if (!m_grid) {
        m_grid = new QWidget(m_mainColumn);
        m_gridLayout = new QGridLayout(m_grid);
        m_gridLayout->setContentsMargins(0, 0, 0, 0);
        m_gridLayout->setSpacing(styles.page.gridSpacing);
        m_content->addWidget(m_grid);
        m_newCard = new NewCard(styles, m_grid);
        connect(m_newCard, &QAbstractButton::clicked, this,
                [this] { m_home.setSheet(DeskProjects::Sheet{DeskProjects::Sheet::Kind::project, {}}); });
    }
    m_grid->show();

    const ProjectsPageStyle &s = styles.page;
    const int width = m_home.pageWidth();
    // The grid's own width, worked out because the layout may not have settled yet. If the columns
    // stand side by side from 1000, a page of 1200 with an activity column of 320 and a spacing of
    // 28 leaves 852, while a page of 999 has all 999. The test must stay the same as in
    // arrangeColumns().
    const int available = width >= s.sideBySideFrom ? width - s.activityWidth - s.partSpacing : width;
    m_gridColumns = available >= s.twoColumnsFrom ? 2 : 1;
    // Column 1 is set back to 0 in the single-column case; a stretch left from two columns would
    // keep half the width empty.
    for (int column = 0; column < 2; ++column)
        m_gridLayout->setColumnStretch(column, column < m_gridColumns ? 1 : 0);

    const Overview &overview = m_home.overview();
    const QHash<QString, Overview::Card> summaries = overview.cards();
    QHash<QString, int> needs;
    // A project's first need creates its entry at 0 before counting it; projects without one are
    // read as 0 below.
    for (const Overview::Need &need : overview.needs())
        ++needs[need.project.id];
    const Account &account = m_home.account();
    const Styles &shared = m_home.theme().styles();
    int cell = 0;
    for (const Project &project : std::as_const(visible)) {
        ProjectCard *card = m_cards.value(project.id);
        // A card is made anew when its project or the people on its faces changed.
        if (card && (card->project() != project || !card->showsPeople(account.people()))) {
            delete card;
            card = nullptr;
        }
        if (!card) {
            card = new ProjectCard({styles, shared.tile, shared.avatar, m_home.cache()}, account, project, m_grid);
            connect(card, &QAbstractButton::clicked, this, [this, card] { open(card->project()); });
            // For a card deleted above, this puts the new one under the same id in place of the
            // dangling pointer.
            m_cards.insert(project.id, card);
        }
        const auto summary = summaries.constFind(project.id);
        // Runs for kept cards too, which is how they get new summaries and counts. A project
        // without a summary gets none, and its card shows placeholders.
        card->setSummary(summary == summaries.cend() ? std::nullopt : std::optional<Overview::Card>(*summary),
                         needs.value(project.id));
        // Fills row by row: with two columns, cell 3 goes to row 1, column 1. Aligned to the top,
        // a card keeps its own height beside a taller neighbour.
        m_gridLayout->addWidget(card, cell / m_gridColumns, cell % m_gridColumns, Qt::AlignTop);
        card->show();
        m_shown.append(card);
        ++cell;
    }
    // Takes the cell after the last card: four cards in two columns put it at row 2, column 0. It
    // has no alignment, so it fills the height of its row.
    m_gridLayout->addWidget(m_newCard, cell / m_gridColumns, cell % m_gridColumns);
    m_newCard->show();
    // Tab goes through the cards as they are placed, kept or new, then to the new card.
    QWidget *previous = nullptr;
    for (QWidget *card : std::as_const(m_shown)) {
        if (previous)
            QWidget::setTabOrder(previous, card);
        previous = card;
    }
    // There is at least one card here, as an empty selection returned earlier, so the pointer is
    // not null.
    QWidget::setTabOrder(previous, m_newCard);
}

// Replaces the whole content of the activity box with one of four bodies: the failure with its
// retry, the loading bars, "Nothing yet.", or the lines. What the member pointers and the row list
// refer to lives in the old body, so they are reset together with it.
void ProjectsPage::refreshActivity()
{
    delete m_activityBody;
    m_lineRows.clear();
    m_failed = nullptr;
    m_nothing = nullptr;
    const ProjectsStyles &styles = m_home.styles();
    const ProjectsPageStyle &s = styles.page;
    const Tokens &c = styles.colors;
    const Overview &overview = m_home.overview();
    m_activityBody = new QWidget(m_activity);
    auto *column = new QVBoxLayout(m_activityBody);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_activity->box()->addWidget(m_activityBody);

    // A failure is looked at only while nothing is loaded; once there is data, the lines are shown
    // and a failure does not push them away.
    if (!overview.loaded()) {
        if (const std::optional<QString> failure = overview.failure()) {
            m_failed = new LoadFailed(m_home.theme().styles().state, tr("Couldn't load your projects"), *failure,
                                      m_activityBody);
            // Starts the load again. The page hears of the outcome through the overview's signals,
            // which lead back here.
            connect(m_failed, &LoadFailed::retryRequested, this,
                    [this] { m_home.overview().load(m_home.account()); });
            column->addWidget(m_failed);
            return;
        }
        const SkeletonStyle &skeleton = m_home.theme().styles().skeleton;
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(14);
        for (int row = 0; row < 4; ++row) {
            auto *line = new QHBoxLayout;
            line->setSpacing(10);
            line->addWidget(new Skeleton(skeleton, 20, 20, 5, m_activityBody));
            auto *bars = new QVBoxLayout;
            bars->setSpacing(6);
            bars->addWidget(new Skeleton(skeleton, 0, 10, 6, m_activityBody));
            bars->addWidget(new Skeleton(skeleton, 120, 10, 6, m_activityBody));
            line->addLayout(bars, 1);
            column->addLayout(line);
        }
        return;
    }

    const QSet<QString> ids = workspaceIds();
    QList<Overview::ActivityEntry> lines;
    for (const Overview::ActivityEntry &entry : overview.activity()) {
        // Checked before adding, so the search stops as soon as the limit is reached. Entries of
        // other workspaces are skipped and do not use up the limit; the overview's order is kept.
        if (lines.size() == s.maxLines)
            break;
        if (ids.contains(entry.first.id))
            lines.append(entry);
    }
    if (lines.isEmpty()) {
        m_nothing = styledLabel(tr("Nothing yet."), s.nothing, c[Token::muted], m_activityBody);
        m_nothing->setContentsMargins(14, 14, 14, 14);
        column->addWidget(m_nothing);
        return;
    }
    column->setContentsMargins(4, 0, 4, 0);
    // One reading for the whole list, so that the ages of the lines agree with each other.
    const QDateTime now = m_clock();
    for (const Overview::ActivityEntry &entry : std::as_const(lines)) {
        const Project &project = entry.first;
        const Activity &activity = entry.second;
        auto *row = new RowButton(styles, {8}, m_activityBody);
        row->setAccessibleName(activity.who + QLatin1Char(' ') + activity.text);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(10);
        auto *tile = new ProjectTile(m_home.theme().styles().tile, m_home.cache(), project.key, project.name,
                                     project.color, project.logo().value_or(QUrl()), 20, row);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(tile, 0, Qt::AlignTop);
        // Who in medium ink, then what in regular secondary text; both plain text.
        auto *text = new QLabel(row);
        text->setTextFormat(Qt::RichText);
        // Name and text are escaped because the label reads HTML: a "<b>" in them shows as typed.
        // The four values go in with one arg() call, so a "%3" inside a name is not taken for a
        // place to fill.
        text->setText(QStringLiteral("<span style=\"font-weight:500; color:%1\">%2</span> <span style=\"color:%3\">%4</span>")
                          .arg(c[Token::ink].name(), activity.who.toHtmlEscaped(), c[Token::text2].name(),
                               activity.text.toHtmlEscaped()));
        text->setFont(s.activity);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setWordWrap(true);
        // Room for two lines: at a line spacing of 16 the label is at most 34 high. Longer text is
        // clipped without a mark, and the top alignment makes sure that its beginning is what
        // stays.
        text->setMaximumHeight(2 * QFontMetrics(s.activity).lineSpacing() + 2);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setForegroundRole(QPalette::WindowText);
        // Ignoring the text's own width keeps a long line from widening the column; the stretch
        // gives the label what tile and age leave over.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(text, 1, Qt::AlignTop);
        // The activity's time counts in milliseconds since the epoch.
        line->addWidget(faceLabel(Date::ago(QDateTime::fromMSecsSinceEpoch(qint64(activity.at)), now), s.age,
                                  c[Token::muted], row),
                        0, Qt::AlignTop);
        connect(row, &QAbstractButton::clicked, this, [this, project, fileId = activity.fileId] { land(project, fileId); });
        column->addWidget(row);
        m_lineRows.append(row);
    }
}

// Puts the activity beside the projects on a wide page and below them on a narrow one. The same
// limit decides in refreshProjects() how much width is left for the grid.
void ProjectsPage::arrangeColumns()
{
    const ProjectsPageStyle &s = m_home.styles().page;
    const bool side = m_home.pageWidth() >= s.sideBySideFrom;
    m_columns->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (side) {
        m_activityColumn->setFixedWidth(s.activityWidth);
    } else {
        // A fixed width sets both minimum and maximum, so both are lifted again; otherwise the
        // column would stay narrow under the projects.
        m_activityColumn->setMinimumWidth(0);
        m_activityColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Both columns keep to the top, so the shorter one is not centred against or stretched to the
    // longer.
    m_columns->setAlignment(m_activityColumn, Qt::AlignTop);
    m_columns->setAlignment(m_mainColumn, Qt::AlignTop);
}

// Opens a project at a file, for the needs and the activity lines. The target is set before the
// project, so that whatever reacts to the change of project finds it in place. Without a file id a
// target is still set, with an empty file.
void ProjectsPage::land(const Project &project, const std::optional<QString> &fileId)
{
    Router::Target target;
    target.fileId = fileId;
    m_home.router().setTarget(target);
    m_home.router().setProject(project);
}

void ProjectsPage::open(const Project &project)
{
    // A target left over from elsewhere would land the desk on its file.
    m_home.router().setTarget(std::nullopt);
    m_home.router().setProject(project);
}
