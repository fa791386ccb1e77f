/*
 * Lays out the desk's top bar from leading to trailing edge and keeps its changing parts current.
 * Clicks don't alter the bar itself: they go to the desk state or its router, whose signals then
 * repaint the chat toggle. The project crumb is refreshed when the account's projects change, the
 * project menu is refilled each time it is about to show, and the role chips are reconsidered on
 * every resize. The crumb, the menu heading and the sheets take their project from one lookup, so
 * they agree on its current name.
 */
#include "desktop/desk_top_bar.h"

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/storage_addresses.h"
#include "core/project/project_model.h"
#include "desktop/account_menu.h"
#include "desktop/desk_controls.h"
#include "desktop/desk_paint_p.h"
#include "desktop/desk_state.h"
#include "desktop/desk_styles.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/layout_button.h"
#include "views/controls/plain_text.h"
#include "views/controls/project_tile.h"
#include "views/controls/workspace_tile.h"
#include "views/people/members_sheet.h"
#include "views/people/project_settings_sheet.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSettings>

#include <algorithm>

using Color::Token;

namespace {

//! A name in a crumb: cut with "…" when the bar runs short of room.
QLabel *crumbLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return onButton(new ElidingLabel(text, parent), font, color);
}

//! The button drawn as a search field.
class SearchButton : public PaintedButton
{
public:
    // Holds the styles by reference, so a repaint after they are rebuilt in place draws the new
    // colours; they have to outlive the button.
    SearchButton(const DeskStyles &styles, QWidget *parent) : PaintedButton(parent), m_styles(styles)
    {
        setCursor(Qt::ArrowCursor);
        setText(DeskTopBar::tr("Search files and commands"));
        setAccessibleName(text());
        // Preferred lets the layout squeeze the field below its hint when the bar is narrow, while
        // the height stays at the hint's.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {m_styles.top.searchMax, m_styles.top.searchHeight}; }

protected:
    FocusRing focusRing() const override { return deskFocusRing(m_styles, m_styles.top.searchRadius); }
    void paintEvent(QPaintEvent *) override
    {
        const TopBarStyle &s = m_styles.top;
        const QColor muted = m_styles.colors[Token::muted];
        QPainter painter(this);
        TopBar::paintSearchFrame(painter, rect(), s, m_styles.colors);
        int x = s.searchPaddingX;
        DeskPaint::symbol(painter, QStringLiteral("magnifyingglass"), muted, s.searchIcon, QRect(x, 0, s.searchIcon, height()));
        x += s.searchIcon + s.searchGap;
        // The shortcut is spelled the platform's way, so its width varies and is measured before
        // the text gets its room.
        const QString key = QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
        const int keyWidth = QFontMetrics(s.searchKey).horizontalAdvance(key);
        painter.setPen(muted);
        painter.setFont(s.search);
        // The text gets what the icon, the key and the gaps leave. At the full width of 360, x is
        // 12 + 13 + 8 = 33, so a key 30 wide leaves 360 - 33 - 30 - 8 - 12 = 277; longer text is
        // elided there.
        const QRect textRect(x, 0, width() - x - keyWidth - s.searchGap - s.searchPaddingX, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(s.search).elidedText(text(), Qt::ElideRight, textRect.width()));
        painter.setFont(s.searchKey);
        painter.drawText(QRect(0, 0, width() - s.searchPaddingX, height()), Qt::AlignVCenter | Qt::AlignRight, key);
    }

private:
    const DeskStyles &m_styles;
};

//! The chat toggle: on the hover colour while the chat is open, with the unread dot.
class ChatToggle : public PaintedButton
{
public:
    ChatToggle(DeskState &desk, const DeskStyles &styles, QWidget *parent)
        : PaintedButton(parent), m_desk(desk), m_styles(styles)
    {
        setCursor(Qt::ArrowCursor);
        setFixedSize(styles.top.buttonFrame);
        const QString help = DeskTopBar::tr("Chat with Vantoly (%1)")
                                 .arg(QKeySequence(Qt::CTRL | Qt::Key_J).toString(QKeySequence::NativeText));
        setToolTip(plainToolTip(help));
        setAccessibleName(help);
    }
    // An open chat hides the dot even while messages are still counted as unread. Both inputs have
    // a signal connected to a repaint in the bar's constructor; a further condition here would
    // need one too.
    bool dotShown() const { return m_desk.model().unread() > 0 && !m_desk.chatOpen(); }

protected:
    FocusRing focusRing() const override { return deskFocusRing(m_styles, m_styles.top.chatRadius); }
    void paintEvent(QPaintEvent *) override
    {
        const TopBarStyle &s = m_styles.top;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_desk.chatOpen())
            painter.fillPath(DeskPaint::rounded(rect(), s.chatRadius), m_styles.colors[Token::hover]);
        DeskPaint::symbol(painter, QStringLiteral("bubble.left"), m_styles.colors[Token::ink], s.chatIcon, rect());
        if (dotShown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_styles.colors[Token::brand]);
            // The dot's own corner sits the inset in from the toggle's top-trailing corner.
            const qreal radius = s.unreadDot / 2.0;
            // In the 32 by 30 toggle a dot of 8 with an inset of 4 has radius 4 and its centre at
            // (24, 8), so it covers 20 to 28 across and 4 to 12 down.
            const QPointF centre(width() - s.unreadInset - radius, s.unreadInset + radius);
            painter.drawEllipse(centre, radius, radius);
        }
    }

private:
    DeskState &m_desk;
    const DeskStyles &m_styles;
};

//! One role chip: the short name on a soft brand capsule.
class RoleChip : public QWidget
{
public:
    RoleChip(const DeskStyles &styles, Role role, QWidget *parent)
        : QWidget(parent), m_styles(styles), m_text(shortName(role))
    {
        setToolTip(plainToolTip(label(role)));
        setAccessibleName(m_text);
        const TopBarStyle &s = styles.top;
        // The size is fixed from the text once: a name 20 wide gives a chip of 20 + 2 * 8 = 36 by
        // 22. The text never changes afterwards; other roles get new chips.
        setFixedSize(QFontMetrics(s.chip).horizontalAdvance(m_text) + 2 * s.chipPaddingX, s.chipHeight);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TopBarStyle &s = m_styles.top;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the middle of a one-wide border on pixel centres, so
        // it is drawn sharp and isn't cut off at the widget's edge. A chip 22 high leaves a box of
        // 21, and a radius of 10.5 makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath capsule = DeskPaint::rounded(box, box.height() / 2);
        painter.fillPath(capsule, m_styles.colors[Token::brandSoft]);
        // A copy, so the lowered opacity stays with this border and the shared token keeps its
        // own.
        QColor border = m_styles.colors[Token::brand];
        border.setAlphaF(s.chipBorderOpacity);
        painter.setPen(QPen(border, m_styles.line));
        painter.drawPath(capsule);
        painter.setPen(m_styles.colors[Token::brandText]);
        painter.setFont(s.chip);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    const DeskStyles &m_styles;
    QString m_text;
};

} // namespace

// The desk, account, theme and styles are kept as references and have to outlive the bar. The
// widgets are added to the row in reading order, so moving a block here moves it on screen.
DeskTopBar::DeskTopBar(DeskState &desk, Account &account, Theme &theme, ImageCache *cache, const DeskStyles &styles,
                       QWidget *parent)
    : TopBar(styles.colors, styles.top, Token::bg, parent), m_desk(desk), m_account(account), m_theme(theme),
      m_cache(cache), m_styles(styles)
{
    const TopBarStyle &s = styles.top;
    const Tokens &c = styles.colors;
    const Project &project = desk.model().project();
    QHBoxLayout *layout = row();

    auto *mark = new DeskLayoutButton(styles, std::nullopt, this);
    fillBrand(mark->row(), theme.styles().mark, mark);
    mark->setToolTip(tr("All projects"));
    mark->setAccessibleName(tr("All projects"));
    connect(mark, &QAbstractButton::clicked, this, [this] { m_desk.router().setProject(std::nullopt); });
    m_mark = mark;
    layout->addWidget(mark);

    const auto slash = [&] { layout->addWidget(TopBar::slash(this)); };
    slash();

    // Decided once, when the bar is built. Without a workspace the crumb and the slash after it
    // are both left out, and m_workspace stays null.
    if (const std::optional<Workspace> workspace = account.workspace(project)) {
        auto *crumb = new DeskLayoutButton(styles, Token::hover, this);
        crumb->row()->setSpacing(s.crumbGap);
        crumb->row()->setContentsMargins(s.crumbPadding, 0, s.crumbPadding, 0);
        crumb->row()->addWidget(new WorkspaceTile(theme.styles().tile, cache, workspace->name, workspace->color,
                                                  Backend::logo(*workspace).value_or(QUrl()), s.tileSize, crumb));
        crumb->row()->addWidget(crumbLabel(workspace->name, s.crumb, c[Token::ink], crumb));
        crumb->setFixedHeight(s.crumbHeight);
        const QString help = workspace->name + tr("'s projects");
        crumb->setToolTip(plainToolTip(help));
        crumb->setAccessibleName(help);
        // The click comes long after this block's workspace is gone, so the handler captures its
        // own copy of the id.
        const QString workspaceId = workspace->id;
        connect(crumb, &QAbstractButton::clicked, this, [this, workspaceId] {
            // Stored before the project is cleared, so whatever reacts to the router already finds
            // this workspace chosen.
            QSettings().setValue(QStringLiteral("workspace"), workspaceId);
            m_desk.router().setProject(std::nullopt);
        });
        m_workspace = crumb;
        // The hover colour reaches past the crumb's text while the row lays it out unpadded.
        layout->addSpacing(-s.crumbPadding - s.spacing);
        // With a padding of 6 and a spacing of 10, the two spacers come to -16 + 10 = -6, which
        // cancels the crumb's leading padding; the spacer after the crumb does the same for the
        // trailing side.
        layout->addSpacing(s.spacing);
        layout->addWidget(crumb);
        layout->addSpacing(-s.crumbPadding);
        slash();
    }

    m_project = new DeskLayoutButton(styles, Token::hover, this);
    m_project->row()->setSpacing(s.crumbGap);
    m_project->setFixedHeight(s.crumbHeight);
    // Puts the tile and the name in first, so that the chevron added next ends up behind them.
    refreshProjectCrumb();
    m_project->addSymbol(QStringLiteral("chevron.down"), c[Token::muted], s.chevronSize);
    // The refresh above measured the row before it had a chevron. Without measuring again, the
    // maximum would be too small and the name would be cut even with room to spare.
    m_project->setMaximumWidth(m_project->row()->sizeHint().width());
    connect(&account, &Account::projectsChanged, this, &DeskTopBar::refreshProjectCrumb);
    m_project->setMenu(new QMenu(m_project));
    connect(m_project->menu(), &QMenu::aboutToShow, this, &DeskTopBar::rebuildProjectMenu);
    // Filled now as well, so the menu has its actions before it is first opened.
    rebuildProjectMenu();
    layout->addWidget(m_project);

    m_search = new SearchButton(styles, this);
    connect(m_search, &QAbstractButton::clicked, this, [this] { m_desk.setPalette(true); });
    addSearch(m_search);

    m_chipRow = new QWidget(this);
    auto *chipLayout = new QHBoxLayout(m_chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(s.chipSpacing);
    layout->addWidget(m_chipRow);

    m_connectors = new DeskLayoutButton(styles, Token::hover, this);
    m_connectors->setFixedSize(s.buttonFrame);
    m_connectors->addSymbol(QStringLiteral("powerplug"), c[Token::muted], s.connectorsIcon);
    m_connectors->setToolTip(tr("Connectors"));
    m_connectors->setAccessibleName(tr("Connectors"));
    connect(m_connectors, &QAbstractButton::clicked, this, [this] { m_desk.setConnectorsOpen(true); });
    layout->addWidget(m_connectors);

    auto *chat = new ChatToggle(desk, styles, this);
    connect(chat, &QAbstractButton::clicked, this, [this] { m_desk.setChatOpen(!m_desk.chatOpen()); });
    m_chat = chat;
    layout->addWidget(chat);

    m_accountMenu = new AccountMenu(account, desk.router(), theme, cache, styles, this);
    layout->addWidget(m_accountMenu);

    // QWidget has several update overloads; the empty qOverload picks the one without arguments.
    connect(&desk, &DeskState::chatOpenChanged, chat, qOverload<>(&QWidget::update));
    connect(&desk.model(), &ProjectModel::unreadChanged, chat, qOverload<>(&QWidget::update));
    // The bar has not been laid out yet, so its width says little here; resizeEvent asks again
    // once the real width is known.
    refreshChips();
}

QStringList DeskTopBar::chips() const
{
    QStringList texts;
    // The cast holds because refreshChips alone fills m_chips, and only with RoleChip objects. The
    // list is of plain widgets since that class is local to this source.
    for (QWidget *chip : m_chips)
        texts.append(static_cast<RoleChip *>(chip)->text());
    return texts;
}

bool DeskTopBar::unreadDotShown() const
{
    return static_cast<ChatToggle *>(m_chat)->dotShown();
}

void DeskTopBar::present(QDialog *sheet)
{
    // open() returns at once, so the sheet lives on after this call and deletes itself when
    // closed. m_sheet is a QPointer and turns null by itself then, which is how openSheet() comes
    // to report no sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

// Matches by id, since the name and the other details may have changed. Returns a copy because the
// searched list is local. When the account doesn't list the project, the details it was opened
// with serve instead.
Project DeskTopBar::project() const
{
    const Project &opened = m_desk.model().project();
    const QList<Project> projects = m_account.projects();
    const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                    [&opened](const Project &project) { return project.id == opened.id; });
    return found == projects.cend() ? opened : *found;
}

void DeskTopBar::refreshProjectCrumb()
{
    const Project project = this->project();
    // The account's signal may concern another project, so the tile is rebuilt only when something
    // the crumb shows has changed. The first call has nothing shown and always goes on. Any
    // further detail drawn in the crumb has to be compared here too.
    if (m_shownProject && m_shownProject->name == project.name && m_shownProject->key == project.key
        && m_shownProject->color == project.color && m_shownProject->logoPath == project.logoPath)
        return;
    m_shownProject = project;
    const TopBarStyle &s = m_styles.top;
    QHBoxLayout *row = m_project->row();
    // Null on the first call, which delete ignores. Later, deleting the tile also takes it out of
    // the row, so index 0 is free for its successor and the name stays next to it.
    delete m_projectTile;
    auto *tile = new ProjectTile(m_theme.styles().tile, m_cache, project.key, project.name, project.color,
                                 Backend::logo(project).value_or(QUrl()), s.tileSize, m_project);
    // Lets presses on the tile reach the button underneath, so the whole crumb opens the menu.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->show(); // now, so the row's measure below counts it
    row->insertWidget(0, tile);
    m_projectTile = tile;
    // The label is made once and afterwards only given new text; it keeps its place between the
    // tile and the chevron.
    if (!m_projectName) {
        m_projectName = crumbLabel(project.name, s.crumb, m_styles.colors[Token::ink], m_project);
        row->insertWidget(1, m_projectName);
    }
    m_projectName->setText(project.name);
    m_project->setAccessibleName(project.name);
    // Whole when there is room; the name gives way first when there isn't. The row's
    // measure is of the old name until it is told.
    row->invalidate();
    m_project->setMaximumWidth(row->sizeHint().width());
}

void DeskTopBar::rebuildProjectMenu()
{
    QMenu *menu = m_project->menu();
    // Clearing deletes the menu's own actions together with their handlers, so refilling it on
    // each opening doesn't pile up entries.
    menu->clear();
    menu->addSection(plainMenuText(project().name));
    menu->addAction(tr("Members and roles\u2026"), this, [this] {
        // project() is asked at the click rather than when the menu was filled, so the sheet
        // starts from the account's latest details.
        present(new MembersSheet(m_theme.styles(), m_account, m_cache, project(), window()));
    });
    menu->addAction(tr("Connectors\u2026"), this, [this] { m_desk.setConnectorsOpen(true); });
    menu->addAction(tr("Project settings\u2026"), this, [this] {
        present(new ProjectSettingsSheet(m_theme.styles(), m_account, m_desk.router(), m_cache, project(), window()));
    });
    for (const Account::WorkspaceProjects &group : m_account.mine()) {
        menu->addSection(group.workspace ? plainMenuText(group.workspace->name) : tr("Projects"));
        for (const Project &project : group.projects) {
            // The project is captured by value, as the groups being looped over need not last
            // until the click.
            menu->addAction(plainMenuText(project.name), this, [this, project] {
                // The target is cleared before the switch, so one meant for the project being left
                // isn't carried into the next.
                m_desk.router().setTarget(std::nullopt);
                m_desk.router().setProject(project);
            });
        }
    }
}

void DeskTopBar::refreshChips()
{
    // The limit is exclusive: at a width of 1080 no chips are wanted, at 1081 all of the user's
    // roles are. Too narrow is treated as having no roles, so one path covers both.
    const QList<Role> roles = width() > m_styles.top.chipsAbove ? m_desk.myRoles() : QList<Role>();
    QList<Role> shown;
    // The chips themselves record what is shown: each carries its role's wire value in a property,
    // set where it is made below.
    for (QWidget *chip : std::as_const(m_chips))
        shown.append(roleFromWire(chip->property("role").toString()).value_or(Role::po));
    // This runs on each step of a resize. Going from 1200 to 1100 wants the same roles and stops
    // here; going on to 1080 wants none and removes the chips. The comparison includes the order.
    if (shown == roles)
        return;
    // Deleting the chips also removes them from the row's layout but leaves their pointers in the
    // list, so it has to be cleared before anything reads it.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (Role role : roles) {
        auto *chip = new RoleChip(m_styles, role, m_chipRow);
        chip->setProperty("role", wireValue(role));
        m_chipRow->layout()->addWidget(chip);
        m_chips.append(chip);
    }
    // An empty row is hidden so that the bar's layout skips it and leaves no extra gap between the
    // search field and the connectors button.
    m_chipRow->setVisible(!m_chips.isEmpty());
}

void DeskTopBar::resizeEvent(QResizeEvent *event)
{
    TopBar::resizeEvent(event);
    refreshChips();
}
