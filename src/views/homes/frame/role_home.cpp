/*
 * Assembles a project's home page once, in the constructor, from the roles the current member has
 * at that moment. The roles become lenses, each lens becomes a block of sections, and the blocks
 * are stacked under the header and the pulse in one column inside a scroll area. Helpers return
 * widgets without a parent, and adding them to a layout gives them their owner. After construction
 * only the side padding, which follows the width, and the painting change here; the lenses, the
 * read-only tag and the presence of the activity panel stay as built.
 */
#include "views/homes/frame/role_home.h"

#include "core/account/roles.h"
#include "core/homes/lenses.h"
#include "core/project/project_model.h"
#include "views/controls/steady_scroll_area.h"
#include "views/homes/analyst/analyst_sections.h"
#include "views/homes/delivery/delivery_sections.h"
#include "views/homes/designer/designer_sections.h"
#include "views/homes/developer/developer_sections.h"
#include "views/homes/devops/devops_sections.h"
#include "views/homes/frame/activity_feed.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/pulse.h"
#include "views/homes/qa/qa_sections.h"
#include "views/homes/stakeholder/stakeholder_sections.h"
#include "views/homes/tech_lead/tech_lead_sections.h"
#include "views/layouts/trailing_or_below.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Homes {

using Color::Token;

namespace {

//! "Read-only · you can comment" with an eye, in an outlined capsule.
class ReadOnlyTag : public QWidget
{
public:
    explicit ReadOnlyTag(Theme &theme, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_theme(theme)
        , m_text(QCoreApplication::translate("Homes::RoleHome", "Read-only \u00b7 you can comment"))
    {
        // The font must be set before sizeHint() is called, since the capsule's width is measured
        // with this widget's font metrics.
        setFont(theme.area<HomeStyles>().meta);
        setFixedSize(sizeHint());
        setAccessibleName(m_text);
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }
    QString text() const { return m_text; }
    // Left padding 10, eye 12, gap 5, the text, right padding 10: a text 150 wide gives 187.
    // paintEvent() places the eye and the text by the same numbers, so change them together.
    QSize sizeHint() const override { return {10 + 12 + 5 + fontMetrics().horizontalAdvance(m_text) + 10, 26}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        painter.setPen(QPen(colors[Token::line], 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        // 7 from the top centres the 12-high eye in the height of 26.
        Icon::symbol(QStringLiteral("eye"), colors[Token::muted], 12).paint(&painter, QRect(10, 7, 12, 12));
        painter.setPen(colors[Token::muted]);
        // The text starts at 10 + 12 + 5 = 27, and 37 is all the width that is not text, so 187
        // leaves the measured 150.
        painter.drawText(QRect(27, 0, width() - 37, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    Theme &m_theme;
    QString m_text;
};

//! A widget filled with one colour token: the page behind the column, a rule.
class Fill : public QWidget
{
public:
    Fill(Theme &theme, Token token) : m_theme(theme), m_token(token) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The token is resolved at each paint, so a repaint after a change of appearance picks up
        // the new colour.
        QPainter(this).fillRect(rect(), m_theme.styles().colors[m_token]);
    }

private:
    Theme &m_theme;
    Token m_token;
};

// A lens is passed around as a Role and mapped to its Lens here and in sections(), so a new Lens
// value needs a case in both. Neither switch has a default, which lets compilers that check enum
// switches point out the missing one.
QString lensTitle(Role role)
{
    switch (Homes::lensOf(role)) {
    case Homes::Lens::delivery:
        return RoleHome::tr("Delivery");
    case Homes::Lens::requirements:
        return RoleHome::tr("Requirements");
    case Homes::Lens::design:
        return RoleHome::tr("Design");
    case Homes::Lens::engineering:
        return RoleHome::tr("Engineering");
    case Homes::Lens::myWork:
        return RoleHome::tr("My work");
    case Homes::Lens::quality:
        return RoleHome::tr("Quality");
    case Homes::Lens::release:
        return RoleHome::tr("Release");
    case Homes::Lens::summary:
        return RoleHome::tr("Summary");
    }
    return {};
}

} // namespace

// The column's layout is created on m_column in the initialiser list, which relies on m_column
// being declared before m_stack. The context is moved into m_context first, so the body must use
// the member and not the spent parameter.
RoleHome::RoleHome(Context context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_scroll(new SteadyScrollArea(this))
    , m_column(new QWidget)
    , m_stack(new QVBoxLayout(m_column))
{
    Theme &theme = m_context.theme;
    QList<Role> roles;
    // When the project has no member with this id, the roles stay empty, and homeLenses() still
    // decides which lenses to show.
    if (const std::optional<Member> member = m_context.model.project().member(m_context.model.meId()))
        roles = member->roles;
    m_lenses = Homes::homeLenses(roles);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setAccessibleName(tr("Home"));
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's size instead of keeping its own, which the centring below
    // depends on.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new Fill(theme, Token::bg);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    m_column->setMaximumWidth(1080);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_column->setSizePolicy(policy);
    // The column takes the width up to its maximum; the rest is shared on both sides.
    centre->addStretch(1);
    // In a page 1500 wide the column stops at 1080 and the stretches get 210 each; the factor of
    // 1000 against 1 leaves them next to nothing below the maximum.
    centre->addWidget(m_column, 1000);
    centre->addStretch(1);
    m_scroll->setWidget(page);

    m_stack->setSpacing(20);
    m_stack->setContentsMargins(32, 28, 32, 96);
    m_stack->addWidget(buildHeader());
    // Pulse keeps a reference to the context it is given, so it must get the member, which lives
    // as long as this page.
    m_pulse = new Pulse(m_context);
    m_stack->addWidget(m_pulse);
    for (const Role lens : std::as_const(m_lenses)) {
        auto *block = new QWidget;
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(20);
        // A single lens needs no heading to set it apart, so the titled rule appears from two
        // lenses on.
        if (m_lenses.size() >= 2)
            blockColumn->addWidget(buildLensRule(lensTitle(lens)));
        blockColumn->addWidget(sections(lens));
        m_stack->addWidget(block);
    }
    // One of these roles is enough. For other members m_activity stays null, and callers of
    // activity() must expect that.
    if (roles.contains(Role::po) || roles.contains(Role::pm) || roles.contains(Role::devops)) {
        m_activity = new ActivityFeed(m_context, 10, false);
        m_stack->addWidget(new Panel(theme, tr("Activity"), tr("people and Vantoly agents, live"), nullptr, m_activity));
    }
    // Takes up the spare height when the content is shorter than the viewport, so the blocks stay
    // at the top.
    m_stack->addStretch(1);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Besides returning the header this sets m_tag, so showsReadOnlyTag() has its answer only once
// this has run.
QWidget *RoleHome::buildHeader()
{
    Theme &theme = m_context.theme;
    const Project &project = m_context.model.project();
    auto *header = new QWidget;
    auto *trailing = new TrailingOrBelow(16, 360, Qt::AlignBottom, 12, 0, header);

    auto *titles = new QWidget;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    titles->setSizePolicy(policy);
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    auto *name = new Text(theme, theme.area<HomeStyles>().projectName, Token::ink, project.name);
    name->setWrapping();
    name->setObjectName(QStringLiteral("projectName"));
    titleColumn->addWidget(name);
    // An empty description adds no widget, so no spacing is left under the name.
    if (!project.description.isEmpty()) {
        auto *description = new Text(theme, theme.area<HomeStyles>().projectDescription, Token::text2, project.description);
        description->setWrapping();
        description->setMaximumWidth(640);
        titleColumn->addWidget(description);
    }
    trailing->addWidget(titles);

    QList<Role> roles;
    if (const std::optional<Member> member = project.member(m_context.model.meId()))
        roles = member->roles;
    // A user who is not found among the members reaches canEdit() with an empty list of roles.
    if (!canEdit(roles)) {
        m_tag = new ReadOnlyTag(theme);
        trailing->addWidget(m_tag);
    }
    return header;
}

// The top margin of 16 adds to the stack's spacing of 20, which puts 36 between a lens's heading
// and the block above it.
QWidget *RoleHome::buildLensRule(const QString &title)
{
    auto *rule = new QWidget;
    auto *row = new QHBoxLayout(rule);
    row->setContentsMargins(0, 16, 0, 0);
    row->setSpacing(12);
    auto *text = new Text(m_context.theme, m_context.theme.area<HomeStyles>().sectionHeading, Token::muted, title.toUpper());
    row->addWidget(text);
    auto *line = new Fill(m_context.theme, Token::line);
    line->setFixedHeight(1);
    row->addWidget(line, 1, Qt::AlignVCenter);
    return rule;
}

// Each call builds a new widget with no parent; the caller has to put it into a layout or delete
// it.
QWidget *RoleHome::sections(Role lens)
{
    switch (Homes::lensOf(lens)) {
    case Homes::Lens::delivery:
        return new Delivery::Sections(m_context);
    case Homes::Lens::requirements:
        return new Analyst::Sections(m_context);
    case Homes::Lens::design:
        return new Designer::Sections(m_context);
    case Homes::Lens::quality:
        return new Qa::Sections(m_context);
    case Homes::Lens::engineering:
        return new TechLead::Sections(m_context);
    case Homes::Lens::release:
        return new DevOps::Sections(m_context);
    case Homes::Lens::summary:
        return new Stakeholder::Sections(m_context);
    case Homes::Lens::myWork:
        return new Developer::Sections(m_context);
    }
    return nullptr;
}

bool RoleHome::showsReadOnlyTag() const
{
    return m_tag != nullptr;
}

int RoleHome::sidePadding() const
{
    // Read back from the layout, so there is no second copy to keep in step; the left and right
    // margins are always set alike.
    return m_stack->contentsMargins().left();
}

void RoleHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 768 gives 32 and 767 gives 20. The margins are touched only when the side
    // changes, so most resizes leave the column's layout settings alone.
    const int side = m_scroll->width() >= 768 ? 32 : 20;
    if (side != sidePadding())
        m_stack->setContentsMargins(side, 28, side, 96);
}

void RoleHome::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_context.theme.styles().colors[Token::bg]);
}

} // namespace Homes
