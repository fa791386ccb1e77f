/*
 * Shows a scrolling page with a heading, a setup area and the project's coding sessions, and keeps
 * the last two in step with the stores. The constructor lays out the lasting widgets and connects
 * the stores, people and theme to rebuildSetup() and rebuildSessions(). The first replaces its
 * contents only when a string naming the current state changes, so a form being edited survives
 * unrelated signals. The second restyles the page and builds its groups anew on each call.
 * Clearing m_setupIdentity before rebuildSetup() forces a new setup area.
 */
#include "views/coding/coding_view.h"

#include "core/account/account.h"
#include "core/coding/coding_rules.h"
#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "views/coding/coding_setup.h"
#include "views/coding/coding_start.h"
#include "views/coding/coding_style.h"
#include "views/coding/session_row.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/rule.h"
#include "views/layouts/first_fit.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The widest the column grows. With the page's margins of 28 on each side, a viewport wider than
// 916 leaves spare room beside it.
constexpr int codingColumnWidth = 860;
constexpr qreal filterRadius = 6;

//! A rounded card on the panel colour with a hairline border.
class Card : public QWidget
{
public:
    // A valid fill replaces the panel colour and also drops the border; the default, an invalid
    // QColor, gives the bordered panel.
    Card(const Styles &styles, qreal radius, QColor fill = {})
        : m_styles(styles), m_radius(radius), m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CodingStyle s = CodingStyle::build(m_styles.colors);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_fill.isValid() ? QPen(Qt::NoPen) : QPen(s.line, 1));
        painter.setBrush(m_fill.isValid() ? m_fill : s.panel);
        // The half-pixel inset keeps the pen, which is centred on the path, inside the widget: on
        // a card 100 wide the outline runs from 0.5 to 99.5 and its stroke covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    // Held by reference and read at each paint, so the styles must outlive the card.
    const Styles &m_styles;
    qreal m_radius;
    QColor m_fill;
};

// Empties a layout and deletes its widgets with their children. Each item is taken out first, so
// the layout no longer holds it when it is deleted. Deletion is immediate rather than deferred, so
// groupTitles() and rows() find no leftovers after a rebuild. A nested layout has no widget() and
// its widgets would stay behind, so callers must add widgets only.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// The model, account and theme are kept by reference and must outlive the page. The links and the
// clock start from the configuration and the system's UTC time; setLinks() and setClock() replace
// them. The first rebuilds come last, once every widget they fill exists.
CodingView::CodingView(ProjectModel &model, const Account &account, HomeNav nav, Theme &theme, std::function<void()> connect,
                       QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_account(account)
    , m_nav(std::move(nav))
    , m_theme(theme)
    , m_connect(std::move(connect))
    , m_links(CodingLinks::fromConfig())
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
    , m_scroll(new QScrollArea)
    , m_column(new QWidget)
    , m_title(plainLabel(tr("Coding")))
    , m_lede(new ElidingLabel(tr("Vantoly implements stories in the project's repository and opens draft pull requests for "
                                 "your team to review.")))
    , m_setupArea(new QWidget)
    , m_setupLayout(new QVBoxLayout(m_setupArea))
    , m_sessions(new QWidget)
    , m_sessionsTitle(plainLabel(tr("Sessions")))
    , m_counts(new ElidingLabel)
    , m_filter(new RoundedFrame({}))
    , m_everyone(new QToolButton)
    , m_mine(new QToolButton)
    , m_empty(plainLabel(tr("No sessions yet. Open a story and press “Vantoly builds it”.")))
    , m_groups(new QVBoxLayout)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page's controls take the keyboard and scroll into view; the page is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(28, 28, 28, 64);
    // The spacers have no stretch and the column has 1, so the column takes the width first and
    // the spacers share only what is left beyond its maximum.
    centre->addStretch(0);
    m_column->setMaximumWidth(codingColumnWidth);
    centre->addWidget(m_column, 1);
    centre->addStretch(0);
    m_scroll->setWidget(page);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // Title and sentence side by side when the whole sentence fits, else the sentence under it.
    auto *heading = new QWidget;
    m_heading = new FirstFit(heading);
    m_lede->setWrapping();
    auto *sideBySide = new QHBoxLayout;
    sideBySide->setSpacing(12);
    sideBySide->addItem(m_heading->use(m_title));
    // The same two labels serve both arrangements, each passed through use() again with its own
    // sizing: the sentence counts whole here, and has no ideal width in the stacked one.
    QLayoutItem *lede = m_heading->use(m_lede, FirstFit::Sizing::Whole);
    lede->setAlignment(Qt::AlignBottom);
    sideBySide->addItem(lede);
    sideBySide->addStretch(1);
    m_heading->addArrangement(sideBySide);
    auto *stacked = new QVBoxLayout;
    stacked->setSpacing(4);
    stacked->addItem(m_heading->use(m_title));
    stacked->addItem(m_heading->use(m_lede, FirstFit::Sizing::NoIdealWidth));
    m_heading->addArrangement(stacked);
    column->addWidget(heading);
    m_setupLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_setupArea);

    auto *sessions = new QVBoxLayout(m_sessions);
    sessions->setContentsMargins(0, 0, 0, 0);
    sessions->setSpacing(12);
    // The title, the counts and the filter on one line when the counts fit whole, else the
    // counts under the title and the filter.
    auto *header = new QWidget;
    auto *headerFit = new FirstFit(header);
    QLabel *title = m_sessionsTitle;
    m_counts->setWrapping();
    for (QToolButton *segment : {m_everyone, m_mine}) {
        segment->setAutoRaise(true);
        segment->setCheckable(true);
        segment->setFixedHeight(22);
    }
    m_everyone->setText(tr("Everyone"));
    m_mine->setText(tr("Mine"));
    // The two segments inside one frame, at their natural size.
    auto *segments = new QHBoxLayout(m_filter);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    segments->addWidget(m_everyone);
    segments->addWidget(m_mine);
    m_filter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *oneLine = new QHBoxLayout;
    oneLine->setSpacing(12);
    oneLine->addItem(headerFit->use(title));
    oneLine->addItem(headerFit->use(m_counts, FirstFit::Sizing::Whole));
    oneLine->addStretch(1);
    oneLine->addItem(headerFit->use(m_filter));
    headerFit->addArrangement(oneLine);
    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addItem(headerFit->use(title));
    top->addStretch(1);
    top->addItem(headerFit->use(m_filter));
    twoLines->addLayout(top);
    twoLines->addItem(headerFit->use(m_counts, FirstFit::Sizing::NoIdealWidth));
    headerFit->addArrangement(twoLines);
    sessions->addWidget(header);
    m_empty->setWordWrap(true);
    sessions->addWidget(m_empty);
    m_groups->setSpacing(12);
    sessions->addLayout(m_groups);
    column->addWidget(m_sessions);
    column->addStretch(1);

    // m_mineOnly holds the choice, not the buttons. Clicking the segment already chosen would
    // uncheck it, but dress(), run by rebuildSessions(), checks it again.
    QObject::connect(m_everyone, &QToolButton::clicked, this, [this] {
        m_mineOnly = false;
        rebuildSessions();
    });
    QObject::connect(m_mine, &QToolButton::clicked, this, [this] {
        m_mineOnly = true;
        rebuildSessions();
    });
    ProjectCoding &coding = model.coding();
    // The settings feed both halves: the form starts from them, and the list takes its visibility,
    // provider and box state from them.
    for (auto signal : {&ProjectCoding::loadedChanged, &ProjectCoding::settingsChanged})
        QObject::connect(&coding, signal, this, [this] {
            rebuildSetup();
            rebuildSessions();
        });
    // Sessions and the plan affect only the list and its counts, so the setup area is left alone.
    QObject::connect(&coding, &ProjectCoding::sessionsChanged, this, &CodingView::rebuildSessions);
    QObject::connect(&coding, &ProjectCoding::planChanged, this, &CodingView::rebuildSessions);
    // The connectors decide which setup state applies and which provider the groups and rows are
    // given.
    QObject::connect(&model.connectors(), &ProjectConnectors::listChanged, this, [this] {
        rebuildSetup();
        rebuildSessions();
    });
    // People are not part of the setup's identity, so an open form gets them in place and is not
    // rebuilt. There is no form to update in the other setup states.
    QObject::connect(&account, &Account::peopleChanged, this, [this] {
        if (m_setup)
            m_setup->setPeople(m_account.people());
        rebuildSessions();
    });
    QObject::connect(&theme, &Theme::appearanceChanged, this, [this] {
        // The identity says nothing of the theme, so without this the setup area would keep the
        // fonts and colours it was built with.
        m_setupIdentity.clear();
        rebuildSetup();
        rebuildSessions();
    });
    CodingStart::onJoin(this, model);
    rebuildSetup();
    rebuildSessions();
}

// The links are not part of the identity either, so it is cleared to have a new form built with
// them.
void CodingView::setLinks(CodingLinks links)
{
    m_links = std::move(links);
    m_setupIdentity.clear();
    rebuildSetup();
}

// The function must be callable, as rebuildSessions() calls it unchecked. Rows receive their time
// when built, hence the rebuild.
void CodingView::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    rebuildSessions();
}

// Covers a channel that joined before the page was shown; the onJoin() connection covers one that
// joins while it is visible.
void CodingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CodingStart::ifOnline(m_model);
}

// Restyles the widgets that outlast a rebuild. It runs at the start of each rebuildSessions(),
// which is how a theme change or a filter click reaches them.
void CodingView::dress()
{
    const CodingStyle s = CodingStyle::build(m_theme.styles().colors);
    dressLabel(m_title, s.title, s.ink);
    dressLabel(m_lede, s.body, s.muted);
    dressLabel(m_sessionsTitle, s.section, s.ink);
    dressLabel(m_counts, s.note, s.muted);
    dressLabel(m_empty, s.body, s.muted);
    QPalette page = m_scroll->palette();
    page.setColor(QPalette::Window, s.bg);
    m_scroll->setPalette(page);
    m_scroll->widget()->setAutoFillBackground(true);
    m_scroll->widget()->setPalette(page);
    m_filter->setStyle({{}, s.line, filterRadius});
    for (QToolButton *segment : {m_everyone, m_mine}) {
        // True for exactly one segment. With m_mineOnly false, Everyone compares false with false
        // and is chosen, while Mine compares true with false and is not.
        const bool chosen = (segment == m_mine) == m_mineOnly;
        segment->setChecked(chosen);
        segment->setFont(chosen ? s.smallMedium : s.small);
        segment->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 4px; "
                                              "padding: 0 10px; }")
                                   .arg((chosen ? s.ink : s.muted).name(), chosen ? s.hover.name() : QStringLiteral("transparent")));
    }
}

// Picks one of four states and rebuilds the area only if the state or its details changed. The
// order of the tests matters: settings that finished loading unread are caught first, so Retry
// appears even while the connector list is still absent.
void CodingView::rebuildSetup()
{
    const Styles &styles = m_theme.styles();
    const CodingStyle s = CodingStyle::build(styles.colors);
    ProjectCoding &coding = m_model.coding();
    const std::optional<QList<Connector>> &list = m_model.connectors().list();
    // An absent list becomes an empty one here, so the tests below check the list itself before
    // taking emptiness to mean that nothing is connected.
    const QList<Connector> repoConnectors = CodingRules::repoConnectors(list.value_or(QList<Connector>()));
    QString state;
    QString identity;
    if (coding.loaded() && !coding.settingsRead()) {
        state = QStringLiteral("unread");
    } else if (!coding.loaded() || !list) {
        state = QStringLiteral("placeholder");
    } else if (!repoConnectors.isEmpty()) {
        state = QStringLiteral("setup");
        // The stored settings' time names the view: a stored change starts it afresh.
        identity = coding.settings() ? coding.settings()->updatedAt : QStringLiteral("new");
        // Adding, removing or reordering repository connectors also starts the form afresh. With
        // no stored settings and the ids a and b, the identity ends up as setup:new|a|b.
        for (const Connector &connector : repoConnectors)
            identity += u'|' + connector.id;
    } else {
        state = QStringLiteral("connect");
    }
    // The state prefix means an identity is never empty, so a cleared m_setupIdentity cannot match
    // and the area is rebuilt.
    identity.prepend(state + u':');
    if (identity == m_setupIdentity)
        return;
    m_setupIdentity = identity;
    m_setupState = state;
    clear(m_setupLayout);
    // clear() has just deleted any form, so the pointer must not be left for the people handler to
    // use.
    m_setup = nullptr;

    if (state == QLatin1String("placeholder")) {
        auto *block = new Card(styles, s.cardRadius, Color::faded(s.hover, 0.6));
        block->setFixedHeight(160);
        m_setupLayout->addWidget(block);
    } else if (state == QLatin1String("setup")) {
        m_setup = new CodingSetup(styles, m_model, repoConnectors);
        // Each new form starts without people or links, so both are handed over again.
        m_setup->setPeople(m_account.people());
        m_setup->setLinks(m_links);
        m_setupLayout->addWidget(m_setup);
    } else {
        auto *card = new Card(styles, s.cardRadius);
        auto *text = new QVBoxLayout(card);
        text->setContentsMargins(16, 16, 16, 16);
        text->setSpacing(4);
        if (state == QLatin1String("unread")) {
            // Without the stored settings a form would offer to overwrite them.
            QLabel *failed = styledLabel(tr("Couldn't load the coding settings."), s.bodyMedium, s.ink);
            text->addWidget(failed);
            auto *retry = new PushButton(styles.quiet, tr("Retry"));
            connect(retry, &QAbstractButton::clicked, this, [this] { m_model.coding().load(m_model.project().workspaceId); });
            text->addSpacing(8);
            text->addWidget(retry, 0, Qt::AlignLeft);
        } else {
            text->addWidget(styledLabel(tr("Connect a repository first"), s.bodyMedium, s.ink));
            QLabel *why = styledLabel(tr("Vantoly writes code in a GitHub, GitLab or Azure DevOps repository connected to this project."),
                                      s.body, s.text2);
            why->setWordWrap(true);
            text->addWidget(why);
            // Only an admin or the PM gets the button. Anyone else, including a user not found
            // among the members, gets the note instead.
            const std::optional<Member> me = m_model.project().member(m_model.meId());
            if (me && (me->admin || me->roles.contains(Role::pm))) {
                auto *open = new PushButton(styles.limeSmall, tr("Open Connectors"));
                connect(open, &QAbstractButton::clicked, this, [this] {
                    // The callback may be empty, in which case the button does nothing.
                    if (m_connect)
                        m_connect();
                });
                text->addSpacing(8);
                text->addWidget(open, 0, Qt::AlignLeft);
            } else {
                text->addSpacing(4);
                text->addWidget(styledLabel(tr("A project admin or the PM connects it in Connectors."), s.body, s.muted));
            }
        }
        m_setupLayout->addWidget(card);
    }
}

// Filters the sessions, sorts them into groups and builds a titled card of rows for each. The
// groups and rows are replaced on every call, so nothing may keep pointers to them.
void CodingView::rebuildSessions()
{
    dress();
    const Styles &styles = m_theme.styles();
    const CodingStyle s = CodingStyle::build(styles.colors);
    const ProjectCoding &coding = m_model.coding();
    const std::optional<CodeSettings> &settings = coding.settings();
    // Hidden while coding is off or has no settings, though the contents below are still built.
    m_sessions->setVisible(settings && settings->enabled);
    const std::optional<QString> provider =
        CodingRules::provider(m_model.connectors().list().value_or(QList<Connector>()), settings);
    // Counts the running sessions of the whole project, whatever the filter shows.
    m_counts->setText(CodingRules::countsLine(int(CodingRules::running(coding.sessions()).size()),
                                              CodeBox::concurrency(coding.plan()), settings ? settings->boxState : std::nullopt));
    QList<CodeSession> shown;
    for (const CodeSession &session : coding.sessions()) {
        if (!m_mineOnly || session.requestedBy == m_model.meId())
            shown.append(session);
    }
    m_empty->setVisible(shown.isEmpty());
    clear(m_groups);
    // Kept in a local so that constFind() and cend() below refer to the same container.
    const QHash<QString, Person> people = m_account.people();
    // Read once, so all rows are measured against the same moment.
    const QDateTime now = m_now();
    // This order is the order on the page. A group without sessions is skipped, title and all, and
    // sessions keep the store's order within their group.
    for (const CodingRules::Group group : {CodingRules::Group::running, CodingRules::Group::drafts, CodingRules::Group::finished}) {
        QList<CodeSession> members;
        for (const CodeSession &session : std::as_const(shown)) {
            if (CodingRules::group(session) == group)
                members.append(session);
        }
        if (members.isEmpty())
            continue;
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        QLabel *title = styledLabel(CodingRules::groupTitle(group, provider), s.caps, s.muted);
        // groupTitles() finds the titles by this name.
        title->setObjectName(QStringLiteral("groupTitle"));
        column->addWidget(title);
        auto *card = new Card(styles, s.cardRadius);
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const CodeSession &session : std::as_const(members)) {
            // A rule goes before each row except the first, so three sessions give row, rule, row,
            // rule, row.
            if (rows->count() > 0) {
                rows->addWidget(new Rule({s.line}));
            }
            // A session without a requester and one whose requester is unknown both end at cend(),
            // which is never dereferenced; firstName() then gets no name.
            const auto person = session.requestedBy ? people.constFind(*session.requestedBy) : people.cend();
            const QString who = CodingRules::firstName(person == people.cend() ? std::nullopt : std::optional(person->name));
            auto *row = new SessionRow(styles, session, provider, who, now);
            connect(row, &SessionRow::openRequested, this, [this](const QString &fileId) { m_nav.open(fileId); });
            rows->addWidget(row);
        }
        column->addWidget(card);
        m_groups->addWidget(box);
    }
}

// Null unless the setup form is showing. The next rebuild of the setup area deletes the form, so
// ask again instead of keeping the pointer.
CodingSetup *CodingView::setup() const
{
    return m_setup;
}

// Reads the titles back from the labels, so groups left out as empty do not appear.
QStringList CodingView::groupTitles() const
{
    QStringList titles;
    for (const QLabel *title : m_sessions->findChildren<QLabel *>(QStringLiteral("groupTitle")))
        titles.append(title->text());
    return titles;
}

QList<SessionRow *> CodingView::rows() const
{
    return m_sessions->findChildren<SessionRow *>();
}

// Worked out for the heading's present width, so it means something only once the page has been
// laid out.
int CodingView::headingArrangement() const
{
    return m_heading->choice(m_heading->geometry().width());
}

QString CodingView::countsLine() const
{
    return m_counts->text();
}

// Tests isHidden() because isVisible() would also be false whenever the page itself is not on
// screen.
QString CodingView::emptyLine() const
{
    return m_empty->isHidden() ? QString() : m_empty->text();
}
