#include "views/homes/delivery/delivery_sections.h"

#include "core/account/account.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/homes/delivery/delivery_needs.h"
#include "views/homes/delivery/delivery_next_up.h"
#include "views/homes/delivery/delivery_release_hero.h"
#include "views/homes/home_context.h"
#include "views/layouts/delivery_flex.h"
#include "views/theme/fonts.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

QString burndownHint(const ActiveSprint &sprint, const std::optional<Homes::SprintPace> &pace)
{
    QString hint = sprint.name + QStringLiteral(" \u00b7 ") + sprint.days.value(0) + DeliverySections::tr(" to ")
                   + (sprint.days.isEmpty() ? QString() : sprint.days.last());
    if (!pace)
        return hint;
    QString word = DeliverySections::tr("behind");
    if (pace->status == QLatin1String("on_track"))
        word = DeliverySections::tr("on pace");
    else if (pace->status == QLatin1String("at_risk"))
        word = DeliverySections::tr("slightly behind");
    return hint + QStringLiteral(" \u00b7 ") + word;
}

DeliveryViewLink::DeliveryViewLink(Theme &theme, const QString &title, const QString &detail, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_detail(detail)
{
    setText(title);
    setFont(Fonts::system(12.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title + QLatin1Char(' ') + detail);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize DeliveryViewLink::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {12 + metrics.horizontalAdvance(text()) + 8 + metrics.horizontalAdvance(m_detail) + 12, metrics.height() + 12};
}

QSize DeliveryViewLink::minimumSizeHint() const
{
    return sizeHint();
}

void DeliveryViewLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[isHovered() ? Token::lineStrong : Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int titleWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(colors[Token::ink]);
    painter.drawText(QRect(12, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setPen(colors[Token::muted]);
    painter.drawText(QRect(12 + titleWidth + 8, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_detail);
}

DeliverySections::DeliverySections(const HomeContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QVBoxLayout(this))
    , m_links(new QWidget)
    , m_hero(new DeliveryReleaseHero(context))
    , m_nextUp(new DeliveryNextUp(context))
    , m_needs(new DeliveryNeeds(context))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(20);
    m_links->setAccessibleName(tr("Planning views"));
    new DeliveryFlex(8, 8, m_links);
    m_stack->addWidget(m_links);
    // The phase tracker: while nothing is released and no release is open.
    m_stack->addWidget(m_hero);
    m_stack->addWidget(m_nextUp);
    m_stack->addWidget(m_needs);
    // The sprint block, while a sprint runs: the "Burndown" panel (hint burndownHint()) and the board summary in DeliveryColumns.
    // The next sprint and then the trends, while the project uses sprints.
    // The shipped releases.
    // The epics, without the finished ones once live.
    // The living documents, folded once live or a release is open.
    // The change requests.
    // The risk register.

    ProjectModel &model = context.model;
    connect(&model, &ProjectModel::filesChanged, this, &DeliverySections::schedule);
    connect(&model, &ProjectModel::versionsChanged, this, &DeliverySections::schedule);
    connect(&model, &ProjectModel::factsChanged, this, &DeliverySections::schedule);
    connect(&model, &ProjectModel::recordsChanged, this, &DeliverySections::schedule);
    connect(&context.account, &Account::peopleChanged, this, &DeliverySections::schedule);
    recompute();
}

void DeliverySections::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &DeliverySections::recompute, Qt::QueuedConnection);
}

void DeliverySections::recompute()
{
    m_scheduled = false;
    m_lifecycle = Homes::lifecycle(m_context.model);
    const Homes::Lifecycle &life = m_lifecycle;
    rebuildLinks();
    m_hero->setReleases(life.next, life.later, life.isLive,
                        life.shipped.isEmpty() ? std::nullopt : std::optional(life.shipped.first()));
    m_nextUp->setReleases(life.next, life.later.isEmpty() ? std::nullopt : std::optional(life.later.first()));
    m_needs->refresh();
}

QList<DeliveryViewLink *> DeliverySections::links() const
{
    return m_links->findChildren<DeliveryViewLink *>(QString(), Qt::FindDirectChildrenOnly);
}

void DeliverySections::rebuildLinks()
{
    auto *flex = static_cast<DeliveryFlex *>(m_links->layout());
    while (QLayoutItem *item = flex->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ProjectModel &model = m_context.model;
    const qsizetype stories = Planning::stories(model.files(), model.versions()).size();
    const qsizetype sprints = Planning::sprints(model.facts()).size();
    const qsizetype upcoming = m_lifecycle.later.size() + (m_lifecycle.next ? 1 : 0);
    const auto link = [&](const QString &title, const QString &detail, const QString &view) {
        auto *button = new DeliveryViewLink(m_context.theme, title, detail, m_links);
        connect(button, &QAbstractButton::clicked, this, [this, view] { m_context.nav.show(view); });
        flex->addWidget(button);
    };
    link(tr("Backlog"), tr("%1 stories").arg(stories), QStringLiteral("backlog"));
    if (sprints > 0)
        link(tr("Sprints"), QString::number(sprints), QStringLiteral("sprints"));
    link(tr("Roadmap"), tr("%1 upcoming").arg(upcoming), QStringLiteral("roadmap"));
}
