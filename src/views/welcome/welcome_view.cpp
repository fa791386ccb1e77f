/*
 * Runs the first-run flow as a set of steps over state kept in the view. The first show either
 * takes the given start or asks for offers; each outcome is stored in members, and then setStep()
 * builds another page or refresh() updates the one on screen. Requests are free coroutines that
 * outlive the view if need be: they hold it through a QPointer and call back only while it exists.
 * The account and the router are plain references there, so they must outlast the requests too.
 */
#include "views/welcome/welcome_view.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/account/initials.h"
#include "core/account/router.h"
#include "core/backend/error_text.h"
#include "views/controls/link_button.h"
#include "views/controls/vantoly_mark.h"
#include "views/controls/label_p.h"
#include "views/new_project/new_project_form.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"
#include "views/welcome/join_row.h"
#include "views/welcome/welcome_account_group.h"
#include "views/welcome/welcome_progress.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

using Color::Token;

namespace {

constexpr int previewFrom = 980; // wider windows show the preview
constexpr qreal previewShare = 0.51;
constexpr qreal columnTop = 0.16; // of the window's height
constexpr int columnBottom = 56;
constexpr int welcomeColumnWidth = 440;
constexpr int sidePadding = 48;
constexpr int barHeight = 46;
constexpr int barLead = 84; // clears the frameless window's own buttons

// The view can be deleted while the request runs, so it is tested after the await; `done` captures
// it bare and may run only after that test.
QCoro::Task<> fetchOffers(Hosted::Client &client, QPointer<WelcomeView> view,
                          std::function<void(const QList<People::Joinable> &)> done)
{
    QList<People::Joinable> joinable;
    try {
        joinable = co_await People::joinable(client);
    } catch (const std::exception &) {
        // No offers: the flow goes on to creating a workspace.
        joinable.clear();
    }
    if (view)
        done(joinable);
}

//! Joins and reloads the account; finishes even when the view has gone meanwhile, so the
//! membership reaches the root view.
QCoro::Task<> joinWorkspace(Account &account, Router &router, QString workspaceId, QPointer<WelcomeView> view,
                            std::function<void(const std::optional<QString> &)> done)
{
    try {
        co_await People::join(account.client(), workspaceId);
    } catch (const std::exception &error) {
        if (view)
            done(errorMessage(error));
        // Nothing was joined, so the welcoming flag and the account stay as they are.
        co_return;
    }
    router.setWelcoming(false);
    co_await account.load();
    // An empty result says only that the join went through; whether the account loaded is read
    // from its error in joined().
    if (view)
        done(std::nullopt);
}

QCoro::Task<> reload(Account &account, QPointer<WelcomeView> view, std::function<void()> done)
{
    co_await account.load();
    if (view)
        done();
}

} // namespace

NewProjectForm *WelcomeView::newProjectForm() const
{
    // Defined here because QPointer's conversion needs the complete NewProjectForm, which the
    // header only declares. It gives null once the form is deleted.
    return m_setUp;
}

WelcomeView::WelcomeView(Account &account, Router &router, const Styles &styles, ImageCache *images,
                         std::optional<Start> start, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_router(router)
    , m_styles(styles)
    , m_images(images)
    , m_start(std::move(start))
    , m_accountGroup(new WelcomeAccountGroup(styles, account.email()))
    , m_rule(new QWidget)
    , m_preview(new WelcomePreview(styles.colors))
    , m_scroll(new QScrollArea)
    , m_column(new QVBoxLayout)
    , m_progress(new WelcomeProgress(styles.colors, WelcomeStep::loading))
{
    // Widgets created without a parent get one on entering these layouts, which ties their
    // lifetime to the view.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *main = new QWidget;
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    mainLayout->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(barHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(barLead, 0, 0, 0);
    barLayout->setSpacing(10);
    barLayout->addWidget(new VantolyMark(styles.mark, 24));
    m_brand = styledLabel(QStringLiteral("vantoly"), Fonts::system(16, QFont::DemiBold, -0.6), styles.colors[Token::ink]);
    barLayout->addWidget(m_brand);
    barLayout->addStretch(1);
    barLayout->addWidget(m_accountGroup, 1000);
    mainLayout->addWidget(bar);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_content = new QHBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, columnBottom);
    auto *column = new QWidget;
    column->setMaximumWidth(welcomeColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(32);
    m_column->addWidget(m_progress);
    m_column->addStretch(1);
    m_content->addStretch(1);
    // The column's stretch far outweighs its neighbours', so it takes the width first, up to its
    // limit of 440, and the two stretches halve what is left: of 491, about 25 falls on each side.
    m_content->addWidget(column, 1000);
    m_content->addStretch(1);
    m_scroll->setWidget(content);
    mainLayout->addWidget(m_scroll, 1);

    row->addWidget(main, 1);
    m_rule->setFixedWidth(1);
    row->addWidget(m_rule);
    row->addWidget(m_preview);

    connect(m_accountGroup->notYou(), &QAbstractButton::clicked, this, [this] { m_account.signOut(); });
    // A project opened before the first show leaves the welcoming flag alone, as m_started is
    // still false.
    connect(&m_router, &Router::projectChanged, this, [this](const std::optional<Project> &project) {
        // A project opened from the flow hands the window to its desk.
        if (project && m_started)
            m_router.setWelcoming(false);
    });
    // The preview takes the user's initials from the account's people, which may change after the
    // card was filled.
    connect(&m_account, &Account::peopleChanged, this, &WelcomeView::refreshPreview);
    rebuild();
}

QStringList WelcomeView::emails() const
{
    const QString own = m_account.email().toLower();
    QStringList emails = People::parseEmails(m_emailsText);
    emails.removeAll(own);
    return emails;
}

QString WelcomeView::shownName() const
{
    // Only an unset name falls back to the suggestion; a name set to empty text stays empty.
    return m_name.value_or(People::suggestedName(m_account.email()));
}

WelcomePreview::Inputs WelcomeView::previewInputs() const
{
    WelcomePreview::Inputs inputs;
    const bool joining = m_step == WelcomeStep::join;
    // Only the first offer is previewed; joining with no offers leaves the name empty and the team
    // unset.
    if (joining && !m_joinable.isEmpty()) {
        inputs.name = m_joinable.first().name;
        inputs.team = m_joinable.first();
    } else if (!joining) {
        inputs.name = shownName();
    }
    const std::optional<Person> me = m_account.me();
    inputs.you = me ? me->initials : People::leading(m_account.email(), 2).toUpper();
    if (m_invited) {
        for (const Writes::Invited &invited : *m_invited)
            inputs.emails.append(invited.email);
    } else {
        inputs.emails = emails();
    }
    inputs.step = m_step;
    return inputs;
}

QAbstractButton *WelcomeView::textButton(const QString &title) const
{
    for (QAbstractButton *button : m_textButtons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void WelcomeView::keyPressEvent(QKeyEvent *event)
{
    // Return continues from the invitations' results, as their main button does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_step == WelcomeStep::invite && m_invited) {
        setStep(WelcomeStep::project);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the widget is shown anew. The flag is set before the request
    // goes out, so the flow neither restarts nor asks twice.
    if (m_started)
        return;
    m_started = true;
    if (m_start) {
        m_joinable = m_start->offered;
        m_emailsText = m_start->typed;
        // Comes last, because setStep() rebuilds the page from the offers and text stored above.
        setStep(m_start->step);
        return;
    }
    fetchOffers(m_account.client(), this, [this](const QList<People::Joinable> &joinable) { offered(joinable); });
}

void WelcomeView::offered(const QList<People::Joinable> &joinable)
{
    m_joinable = joinable;
    setStep(joinable.isEmpty() ? WelcomeStep::create : WelcomeStep::join);
}

void WelcomeView::setStep(WelcomeStep step)
{
    // A note belongs to the page it was raised on.
    m_failure.reset();
    m_joinedUnloaded = false;
    m_step = step;
    rebuild();
}

void WelcomeView::join(const People::Joinable &workspace)
{
    // One request at a time: a call during a join or a reload is dropped.
    if (m_joining || m_reloading)
        return;
    m_joining = workspace.workspace_id;
    m_failure.reset();
    m_joinedUnloaded = false;
    refresh();
    // The id is passed by value, so the task doesn't depend on `workspace`, which may be an
    // element of m_joinable, after this returns.
    joinWorkspace(m_account, m_router, workspace.workspace_id, this,
                  [this](const std::optional<QString> &failure) { failure ? joinFailed(*failure) : joined(); });
}

void WelcomeView::joinFailed(const QString &failure)
{
    m_failure = tr("Couldn't join: %1").arg(failure);
    m_joining.reset();
    refresh();
}

void WelcomeView::joined()
{
    // Reached from the join itself and from reloadAfterJoin(), so a load that fails again puts up
    // the note again.
    m_joining.reset();
    // Loaded, the root view shows the projects home instead; not loaded, the user is
    // told, and joins no second time.
    if (const std::optional<QString> error = m_account.error()) {
        m_joinedUnloaded = true;
        m_failure = tr("Joined, but your workspaces didn't load: %1").arg(*error);
    }
    refresh();
}

void WelcomeView::reloadAfterJoin()
{
    if (m_reloading)
        return;
    m_reloading = true;
    m_failure.reset();
    refresh();
    reload(m_account, this, [this] {
        // Cleared first, since joined() refreshes the page from the state.
        m_reloading = false;
        joined();
    });
}

void WelcomeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

// The rule and preview show above 980, not at 980 itself. At 1200 by 800 the preview gets 612, the
// rule 1 and the main side the other 587, and the content's top margin is 128. That margin follows
// the height, so a change of height alone matters too.
void WelcomeView::fitToWidth()
{
    const bool wide = width() > previewFrom;
    m_rule->setVisible(wide);
    m_preview->setVisible(wide);
    if (wide)
        m_preview->setFixedWidth(qRound(width() * previewShare));
    m_content->setContentsMargins(0, qRound(height() * columnTop), 0, columnBottom);
}

void WelcomeView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // The label got its colour when it was made, so it is dressed again; paintEvent() reads
        // the tokens afresh each time.
        dressLabel(m_brand, Fonts::system(16, QFont::DemiBold, -0.6), m_styles.colors[Token::ink]);
        rebuild();
    }
    QWidget::changeEvent(event);
}

void WelcomeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.colors[Token::bg]);
    // m_rule is a bare widget that only holds the place; the line is drawn here beneath it, and
    // left out while the rule is hidden.
    if (m_rule->isVisible())
        painter.fillRect(m_rule->geometry(), m_styles.colors[Token::line]);
}

void WelcomeView::refreshPreview()
{
    m_preview->setInputs(previewInputs());
}
