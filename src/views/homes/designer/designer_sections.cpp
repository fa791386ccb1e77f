/*
 * Stacks the designer's widgets in one column and keeps them in step with the model. File and
 * version signals lead to placeUxCard() and placeFeedback(), which create or replace a widget only
 * when its inputs changed. readCrState() fetches the change request's state asynchronously, stores
 * it and hands it to the needs panel and the card. The stored state also serves a card created
 * later.
 */
#include "views/homes/designer/designer_sections.h"

#include "core/homes/design_rules.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/homes/frame/comment_thread.h"
#include "views/homes/designer/files_panel.h"
#include "views/homes/designer/needs_panel.h"
#include "views/homes/designer/ux_card.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/layouts/proportional_columns.h"

#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace Homes::Designer {

namespace {

//! The file new feedback goes to: the sample frame when it is a design file, else the
//! first design file; none without design files.
std::optional<QString> feedbackTarget(const QStringList &ids)
{
    const QString sample = QStringLiteral("fig-tier");
    if (ids.contains(sample))
        return sample;
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}

} // namespace

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_pair(new QWidget)
    , m_needs(new NeedsPanel(context))
    , m_files(new FilesPanel(context))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *columns = new ProportionalColumns({3, 2}, 20, 832, true, m_pair);
    columns->addWidget(m_needs);
    column->addWidget(m_pair);
    column->addWidget(m_files);
    placeUxCard();
    placeFeedback();

    ProjectModel &model = context.model;
    connect(&model, &ProjectModel::filesChanged, this, [this] {
        placeUxCard();
        placeFeedback();
    });
    // The state is read again only if the sample request is among the changed rows or everything
    // was reset.
    connect(&model, &ProjectModel::versionsChanged, this, [this](const RowChanges &changes) {
        placeUxCard();
        const QString request(Homes::changeRequestId);
        if (changes.reset || changes.inserted.contains(request) || changes.updated.contains(request)
            || changes.removed.contains(request))
            readCrState();
    });
    readCrState();
}

void Sections::placeUxCard()
{
    const bool qualifies = UxCard::qualifies(m_context);
    // Past this line the card is either missing and wanted or present and unwanted, so the
    // branches never create a second one or delete null.
    if (qualifies == (m_ux != nullptr))
        return;
    if (qualifies) {
        m_ux = new UxCard(m_context);
        // A card created after a read would otherwise not learn the state until the next one.
        m_ux->setCrState(m_crState);
        m_pair->layout()->addWidget(m_ux);
    } else {
        delete m_ux;
        m_ux = nullptr;
    }
}

void Sections::placeFeedback()
{
    const QStringList ids = Homes::designFileIds(m_context.model);
    const std::optional<QString> target = feedbackTarget(ids);
    // An unchanged thread is kept, as rebuilding would discard whatever it holds. Testing
    // m_feedback first makes the first call build even with no ids and no target.
    if (m_feedback && m_feedbackIds == ids && m_feedbackTarget == target)
        return;
    m_feedbackIds = ids;
    m_feedbackTarget = target;
    delete m_feedbackPanel;
    QString placeholder;
    if (target)
        placeholder = tr("Reply on %1").arg(m_context.model.files().value(*target).name);
    m_feedback = new CommentThread(m_context, ids, target, placeholder, 6);
    if (!target)
        m_feedback->setComposerShown(false);
    m_feedbackPanel = new Panel(m_context.theme, tr("Feedback"), tr("on design files and the UX document"), nullptr, m_feedback);
    // Appended at the end; the feedback panel is the column's last widget, so a rebuilt one lands
    // in the same place.
    layout()->addWidget(m_feedbackPanel);
}

void Sections::readCrState()
{
    const auto found = m_context.model.versions().constFind(QString(Homes::changeRequestId));
    const std::optional<qsizetype> count =
        found == m_context.model.versions().cend() ? std::nullopt : std::optional(found->size());
    // A missing entry counts as nullopt, which is also the initial m_crVersions. The generation
    // test lets the first read through in that case.
    if (m_generation > 0 && count == m_crVersions)
        return;
    m_crVersions = count;
    const quint64 generation = ++m_generation;
    QPointer self(this);
    // The values are parameters, not captures: parameters live in the coroutine's frame, while
    // captures would die with the temporary lambda at the first suspension.
    [](QPointer<Sections> self, quint64 generation, Hosted::Client &client,
       QString projectId) -> QCoro::Task<> {
        const QString state = co_await Homes::designCrState(client, projectId);
        // Only the newest read counts; one overtaken meanwhile is dropped.
        if (!self || generation != self->m_generation)
            co_return;
        // Stored and passed on before the signal, so its receivers find all holders up to date.
        self->m_crState = state;
        self->m_needs->setCrState(state);
        if (self->m_ux)
            self->m_ux->setCrState(state);
        Q_EMIT self->crStateRead(state);
    }(self, generation, m_context.model.client(), m_context.model.project().id);
}

} // namespace Homes::Designer
