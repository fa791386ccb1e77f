/*
 * Loads the projects home's data in one coroutine and publishes it through setters that emit only
 * on a real change. load starts nine reads at once, awaits them in turn, reads the versions of the
 * documents found and hands the rows to derive, which computes cards, needs and activity without
 * touching this object. The generation counter ties load, cancel and clear together: each raises
 * it, and a load publishes query results only while its own number is still the current one. A
 * second counter tracks the loads under way, outdated ones included, and turns loading off when
 * the last has ended.
 */
#include "core/overview/overview.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/overview/overview_rows.h"
#include "core/rows/row_pages.h"
#include "platform/hosted/client.h"
#include "platform/memory/freed_memory.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

using Hosted::Query;

// Prefers the furthest phase in work to the first: with Idea done, Specs current, Design next and
// Build current the result is 3. The lambda scans from the end and gives none without a match, so
// each weaker rule is tried only after the stronger one failed.
int Overview::Card::phaseIndex() const
{
    const auto last = [this](auto matches) -> std::optional<int> {
        for (qsizetype index = phases.size() - 1; index >= 0; --index) {
            if (matches(phases.at(index).state))
                return int(index);
        }
        return std::nullopt;
    };
    if (const auto current = last([](PhaseState state) { return state == PhaseState::current; }))
        return *current;
    if (const auto begun = last([](PhaseState state) { return state == PhaseState::revising || state == PhaseState::started; }))
        return *begun;
    for (qsizetype index = 0; index < phases.size(); ++index) {
        if (phases.at(index).state == PhaseState::next)
            return int(index);
    }
    // Reached only when every phase is done or there are no phases.
    return phases.isEmpty() ? 0 : int(phases.size() - 1);
}

Overview::Overview(QObject *parent)
    : QObject(parent)
{
}

void Overview::cancel()
{
    // Requests under way are not aborted; their load finds its number outdated when it resumes,
    // and loading stays true until it has ended.
    ++m_generation;
}

void Overview::clear()
{
    // Without this a load under way would refill the fields emptied below. Loading is left alone,
    // since that load still counts as running.
    cancel();
    setCards({});
    setNeeds({});
    setActivity({});
    setLoaded(false);
    setFailure(std::nullopt);
}

QCoro::Task<> Overview::load(Account &account)
{
    using namespace OverviewRows;
    // What was loaded for one user goes when the account drops that user's data.
    connect(&account, &Account::userDataCleared, this, &Overview::clear, Qt::UniqueConnection);
    // The object may be deleted while the coroutine is suspended; this pointer shows it
    // afterwards.
    QPointer self(this);
    const quint64 generation = ++m_generation;
    const QString meId = account.meId();
    QList<Project> members;
    QStringList ids;
    for (const Project &project : account.projects()) {
        if (project.member(meId)) {
            members.append(project);
            ids.append(project.id);
        }
    }
    // No query is needed, and the result counts as a successful load. Returning before the running
    // count goes up leaves loading to older loads still under way.
    if (members.isEmpty()) {
        setCards({});
        setNeeds({});
        setActivity({});
        setLoaded(true);
        setFailure(std::nullopt);
        co_return;
    }

    // A count, since loads can overlap: if a second starts before the first ends, loading stays
    // true until both are done.
    ++m_running;
    setLoading(true);
    const QString projectColumn = QStringLiteral("project_id");
    Hosted::Client &db = account.client();
    // The nine start here and run side by side; after a failure the others end unobserved.
    auto facts = RowPages::read<FactsRow>(db, Query(QStringLiteral("projects"))
                                                  .select(QStringLiteral("id, facts"))
                                                  .in(QStringLiteral("id"), ids));
    auto docs = RowPages::read<DocRow>(db, Query(QStringLiteral("files"))
                                              .select(QStringLiteral("project_id, id, name, doc_role"))
                                              .in(projectColumn, ids)
                                              .eq(QStringLiteral("kind"), QStringLiteral("markdown"))
                                              .in(QStringLiteral("doc_role"),
                                                  {QStringLiteral("brief"), QStringLiteral("prd"), QStringLiteral("ux"),
                                                   QStringLiteral("architecture"), QStringLiteral("research")}));
    // The ->> operator yields text, so sprint and points arrive as strings and are parsed while
    // deriving.
    auto stories = RowPages::read<OverviewRows::StoryRow>(
        db, Query(QStringLiteral("files"))
                .select(QStringLiteral("project_id, status:story->>status, sprint:story->>sprint, points:story->>points"))
                .in(projectColumn, ids)
                .isNot(QStringLiteral("story"), Query::Is::Null));
    // derive takes the first row of each file as its highest draft, so the descending order is
    // required.
    auto drafts = RowPages::read<OverviewRows::DraftRow>(db, Query(QStringLiteral("file_versions"))
                                                  .select(QStringLiteral("project_id, file_id, v, note, author, content"))
                                                  .in(projectColumn, ids)
                                                  .eq(QStringLiteral("status"), QStringLiteral("draft"))
                                                  .order(QStringLiteral("v"), Query::Direction::Descending));
    auto markdown = RowPages::read<DocRow>(db, Query(QStringLiteral("files"))
                                                  .select(QStringLiteral("project_id, id, name, doc_role, parent_id"))
                                                  .in(projectColumn, ids)
                                                  .eq(QStringLiteral("kind"), QStringLiteral("markdown")));
    auto folders = RowPages::read<DocRow>(db, Query(QStringLiteral("files"))
                                                 .select(QStringLiteral("project_id, id, name, parent_id"))
                                                 .in(projectColumn, ids)
                                                 .eq(QStringLiteral("type"), QStringLiteral("folder")));
    // Versions of every status are read, so that a draft followed by a newer version can be told
    // from one still waiting.
    auto numbers = RowPages::read<VersionNumber>(db, Query(QStringLiteral("file_versions"))
                                                         .select(QStringLiteral("project_id, file_id, v"))
                                                         .in(projectColumn, ids));
    // Filtered by user and not by project; rows of projects outside the member list are dropped
    // while deriving.
    auto reads = RowPages::read<ReadRow>(db, Query(QStringLiteral("chat_reads"))
                                                .select(QStringLiteral("project_id, unread"))
                                                .eq(QStringLiteral("user_id"), meId));
    auto records = RowPages::read<RecordRow>(db, Query(QStringLiteral("project_records"))
                                                    .select(QStringLiteral("project_id, data"))
                                                    .in(projectColumn, ids)
                                                    .eq(QStringLiteral("collection"), QStringLiteral("activity"))
                                                    .order(QStringLiteral("at"), Query::Direction::Descending)
                                                    .limit(200));

    // self is tested first, because m_generation can't be read once the object is gone.
    const auto current = [&] { return self && generation == m_generation; };
    Loaded rows;
    std::optional<QString> failure;
    // The first failed await skips the remaining ones and the versions read, and nothing partial
    // is published.
    try {
        rows.facts = co_await std::move(facts);
        rows.docs = co_await std::move(docs);
        rows.stories = co_await std::move(stories);
        rows.drafts = co_await std::move(drafts);
        rows.markdown = co_await std::move(markdown);
        rows.folders = co_await std::move(folders);
        rows.numbers = co_await std::move(numbers);
        rows.reads = co_await std::move(reads);
        rows.records = co_await std::move(records);
        QStringList documents;
        QSet<QString> taken;
        for (const DocRow &doc : std::as_const(rows.docs)) {
            if (!taken.contains(doc.id)) {
                taken.insert(doc.id);
                documents.append(doc.id);
            }
        }
        // This read needs the document ids, so it can't join the nine. An outdated load skips it,
        // as its result would be dropped.
        if (!documents.isEmpty() && current()) {
            rows.versions = co_await RowPages::read<VersionBits>(
                db, Query(QStringLiteral("file_versions"))
                        .select(QStringLiteral("project_id, file_id, v, status, content"))
                        .in(projectColumn, ids)
                        .in(QStringLiteral("file_id"), documents));
        }
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // After deletion no member may be touched, not even the running count.
    if (!self)
        co_return;
    if (current()) {
        if (failure) {
            setFailure(failure);
        } else {
            // Everything is derived before the first setter runs. The cards are in place before
            // loaded turns true, so a slot on loadedChanged can already read them.
            const Derived derived = derive(rows, members, meId);
            setCards(derived.cards);
            setLoaded(true);
            setNeeds(derived.needs);
            setActivity(derived.activity);
            setFailure(std::nullopt);
            // Every project's drafts were read above; once they are gone, so is their memory.
            QTimer::singleShot(0, &FreedMemory::release);
        }
    }
    // Outdated and failed loads count down too, or loading would never turn off.
    if (--m_running == 0)
        setLoading(false);
}

void Overview::setCards(const QHash<QString, Card> &cards)
{
    if (m_cards == cards)
        return;
    // Assigned before the signal, so a slot that calls cards() gets what the signal carries.
    m_cards = cards;
    Q_EMIT cardsChanged(m_cards);
}

void Overview::setNeeds(const QList<Need> &needs)
{
    // Order is part of the comparison: the same needs in another order are announced as a change.
    if (m_needs == needs)
        return;
    m_needs = needs;
    Q_EMIT needsChanged(m_needs);
}

void Overview::setActivity(const QList<ActivityEntry> &activity)
{
    if (m_activity == activity)
        return;
    m_activity = activity;
    Q_EMIT activityChanged(m_activity);
}

void Overview::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(m_loaded);
}

void Overview::setLoading(bool loading)
{
    // Each overlapping load sets true again; only the first of them is announced.
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(m_loading);
}

void Overview::setFailure(const std::optional<QString> &failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    Q_EMIT failureChanged(m_failure);
}
