/*
 * Shows one page below the tab strip and swaps it when the project's load state, its files or the
 * active tab call for another. content() boils that state down to a kind and a text; refresh()
 * compares the pair with what is on screen and, where it differs, retires the old page and asks
 * build() for the new one. Requests made inside a page, such as opening a file or trying the load
 * again, go back to the desk state, whose signals then lead to refresh().
 */
#include "desktop/desk_editor.h"

#include "core/account/roles.h"
#include "core/project/project_model.h"
#include "desktop/desk_state.h"
#include "views/controls/pane_placeholder.h"
#include "desktop/tab_strip.h"
#include "desktop/version_bar.h"
#include "desktop/desk_styles.h"
#include "views/coding/coding_view.h"
#include "views/controls/load_failed.h"
#include "views/controls/page_skeleton.h"
#include "views/planning/backlog_view.h"
#include "views/planning/roadmap_view.h"
#include "views/planning/sprints_view.h"
#include "views/files/file_screen.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

DeskEditor::DeskEditor(DeskState &desk, Theme &theme, const DeskStyles &styles, ImageCache *images, QWidget *parent)
    : QWidget(parent), m_desk(desk), m_theme(theme), m_styles(styles), m_images(images)
{
    setMinimumWidth(0);
    // The page's width hint gets no say: DeskProject sets this widget's geometry by hand from the
    // pane widths.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_tabStrip = new TabStrip(desk, styles, this);
    m_layout->addWidget(m_tabStrip);

    const ProjectModel &model = desk.model();
    connect(&model, &ProjectModel::loadedChanged, this, &DeskEditor::refresh);
    connect(&model, &ProjectModel::errorChanged, this, &DeskEditor::refresh);
    connect(&model, &ProjectModel::filesChanged, this, &DeskEditor::refresh);
    connect(&desk, &DeskState::activeChanged, this, &DeskEditor::refresh);
    // The signals report later changes only, so the first page is made here.
    refresh();
}

// The load state comes first, so the active pick is read only once the model is loaded; before
// that an error outranks the skeleton.
DeskEditor::Content DeskEditor::content() const
{
    const ProjectModel &model = m_desk.model();
    if (!model.loaded()) {
        if (model.error())
            return {Content::Kind::failed, *model.error()};
        return {Content::Kind::skeleton, {}};
    }
    const ProjectPick &active = m_desk.active();
    switch (active.kind()) {
    case ProjectPick::Kind::home:
        return {Content::Kind::home, {}};
    case ProjectPick::Kind::view:
        return {Content::Kind::view, active.text()};
    case ProjectPick::Kind::file:
        // A file that leaves the model turns from file to gone under the same id, so the pair no
        // longer equals m_shown and refresh() swaps the page.
        return {model.files().contains(active.text()) ? Content::Kind::file : Content::Kind::gone, active.text()};
    }
    return {Content::Kind::home, {}};
}

void DeskEditor::refresh()
{
    const Content next = content();
    // From one failure to the next the page stays and only its text changes. The cast holds
    // because build() returns a LoadFailed for this kind. m_shown keeps the first text, which is
    // never compared with a later failure, as this test comes first.
    if (next.kind == Content::Kind::failed && m_shown && m_shown->kind == Content::Kind::failed) {
        auto *failed = static_cast<LoadFailed *>(m_page);
        failed->setError(next.text);
        return;
    }
    // While file "a" is open and "b" is added, the pair is still file and "a", so the page and
    // what it holds are left alone.
    if (m_shown == next)
        return;
    m_shown = next;
    // Focus in the page that goes moves to the page that comes; hidden with the old page, it
    // would go on to the next stop of the desk (the top bar's logo). Parked on the editor
    // meanwhile, with no ring: no key moved it.
    const bool focused = m_page && m_page->isAncestorOf(QApplication::focusWidget());
    if (focused)
        setFocus(Qt::OtherFocusReason);
    // Later: the old page may be the one whose click opened the next. The Home page waits
    // hidden, with its work under way, while the project stays loaded.
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        if (m_page != m_home)
            m_page->deleteLater();
    }
    const bool loaded = next.kind != Content::Kind::skeleton && next.kind != Content::Kind::failed;
    // m_page may still point to the Home page here; build() gives it a new value below, since
    // neither skeleton nor failed can take the reuse branch. A file that is gone counts as loaded
    // and leaves Home alive.
    if (m_home && !loaded) {
        m_home->deleteLater();
        m_home = nullptr;
    }
    if (next.kind == Content::Kind::home && m_home) {
        m_page = m_home;
    } else {
        m_page = build(next);
        if (next.kind == Content::Kind::home)
            m_home = m_page;
    }
    m_layout->addWidget(m_page, 1);
    m_page->show();
    if (focused)
        m_page->setFocus(Qt::OtherFocusReason);
}

// The page is a child of the editor and lives until refresh() drops it. The home and the views
// dereference the account, so without one they give way to a placeholder; FileScreen is handed the
// pointer itself.
QWidget *DeskEditor::build(const Content &content)
{
    const Styles &styles = m_theme.styles();
    const QString projectName = m_desk.model().project().name;
    const auto placeholder = [&](const QString &title, const QString &text) {
        return new PanePlaceholder(styles.state, title, text, this);
    };
    switch (content.kind) {
    case Content::Kind::skeleton:
        return new PageSkeleton(styles.pageSkeleton, this);
    case Content::Kind::failed: {
        auto *failed = new LoadFailed(styles.state, tr("Couldn't open ") + projectName, content.text, this);
        connect(failed, &LoadFailed::retryRequested, &m_desk, &DeskState::retry);
        // Clears the busy state when refresh() keeps this page after another failure; with the
        // page as context, the connection ends with it.
        connect(&m_desk, &DeskState::retryEnded, failed, [failed] { failed->setBusy(false); });
        return failed;
    }
    case Content::Kind::home:
        if (!m_desk.account())
            return placeholder(tr("Home"), tr("The project's role home stands here."));
        return new Homes::RoleHome(
            Homes::Context{m_desk.model(), *m_desk.account(), m_desk.nav(), m_theme, m_images}, this);
    case Content::Kind::view:
        if (content.text == QLatin1String("backlog")) {
            if (!m_desk.account())
                return placeholder(tr("Backlog"), tr("The backlog of stories and epics stands here."));
            auto *backlog = new BacklogView(m_desk.model(), *m_desk.account(), m_theme, this);
            connect(backlog, &BacklogView::openRequested, &m_desk, &DeskState::open);
            return backlog;
        }
        if (content.text == QLatin1String("sprints")) {
            if (!m_desk.account())
                return placeholder(tr("Sprints"), tr("The sprints and their plan stand here."));
            auto *sprints = new SprintsView(m_desk.model(), *m_desk.account(), m_theme, this);
            connect(sprints, &SprintsView::openRequested, &m_desk, &DeskState::open);
            return sprints;
        }
        if (content.text == QLatin1String("coding")) {
            if (!m_desk.account())
                return placeholder(tr("Coding"), tr("The coding page stands here."));
            return new CodingView(m_desk.model(), *m_desk.account(), m_desk.nav(), m_theme,
                                  [this] { m_desk.setConnectorsOpen(true); }, this);
        }
        // Any other view text lands on the roadmap, not just its own name.
        if (m_desk.account()) {
            auto *roadmap = new RoadmapView(m_desk.model(), *m_desk.account(), m_theme, this);
            connect(roadmap, &RoadmapView::openRequested, &m_desk, &DeskState::open);
            return roadmap;
        }
        return placeholder(tr("Roadmap"), tr("The roadmap of releases stands here."));
    case Content::Kind::file: {
        auto *page = new QWidget(this);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new VersionBar(m_desk, m_styles, styles, content.text, page));
        // A copy, because the lambda below runs long after the caller's Content is gone.
        const QString fileId = content.text;
        auto *screen = new FileScreen(m_theme, m_desk.model(), m_desk.account(), fileId, canEdit(m_desk.myRoles()), page);
        screen->setNav(m_desk.nav());
        const auto choices = [this, screen, fileId] {
            const auto shown = m_desk.shown().constFind(fileId);
            const auto changes = m_desk.changes().constFind(fileId);
            screen->setChoices(shown == m_desk.shown().cend() ? std::nullopt : std::optional(*shown),
                               changes == m_desk.changes().cend() ? std::nullopt : std::optional(*changes));
        };
        // Run once by hand, since the signals tell only of later changes. An id without an entry
        // in a map is passed as nullopt.
        choices();
        connect(&m_desk, &DeskState::shownChanged, screen, choices);
        connect(&m_desk, &DeskState::changesChanged, screen, choices);
        connect(screen, &FileScreen::openRequested, &m_desk, &DeskState::open);
        column->addWidget(screen, 1);
        return page;
    }
    case Content::Kind::gone: {
        auto *gone = new PanePlaceholder(styles.state, tr("This file is gone"), tr("It was moved or deleted."), this,
                                         QStringLiteral("doc.questionmark"));
        return gone;
    }
    }
    // No kind above gets here; a new kind needs its own case, as refresh() uses the result
    // unchecked.
    return nullptr;
}

void DeskEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_desk.setEditorWidth(width());
}

void DeskEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.colors[Token::bg]);
}
