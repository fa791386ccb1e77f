/*
 * Keeps the navigation state and turns incoming addresses into it. open() only records a project
 * link as pending; take() resolves it once the account has projects. Every setter compares before
 * it stores and emits, so setting an equal value sends no signal.
 */
#include "core/account/router.h"

#include "core/account/account.h"

Router::Router(QObject *parent)
    : QObject(parent)
{
}

void Router::open(const QUrl &url)
{
    const bool ours = url.scheme() == QLatin1String("vantoly");
    if (ours && url.host(QUrl::FullyEncoded) == QLatin1String("ask")) {
        ++m_asks;
        Q_EMIT asksChanged(m_asks);
    }
    const QStringList parts = ProjectLink::parts(url);
    if (parts.size() == 2 && parts.first() == QLatin1String("join")) {
        setJoin(parts.at(1));
        return;
    }
    if (const std::optional<ProjectLink> link = ProjectLink::fromUrl(url))
        setPending(link);
}

void Router::take(const Account &account)
{
    // Until all three conditions hold the link stays pending, so a later call can still resolve
    // it.
    if (!m_pending || account.phase() != Account::Phase::signedIn || account.projects().isEmpty())
        return;
    const ProjectLink link = *m_pending;
    // Cleared before the lookup, so a link without a match is not tried again; the copy above
    // keeps its names.
    setPending(std::nullopt);
    const std::optional<Project> found = account.project(link);
    if (!found)
        return;
    Target target;
    target.path = link.path;
    setTarget(target);
    setProject(found);
}

void Router::setProject(const std::optional<Project> &project)
{
    if (m_project == project)
        return;
    m_project = project;
    Q_EMIT projectChanged(m_project);
}

void Router::setTarget(const std::optional<Target> &target)
{
    // Targets made separately differ by their nonce, so landing in the same place twice is still
    // announced.
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT targetChanged(m_target);
}

void Router::setPending(const std::optional<ProjectLink> &pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged(m_pending);
}

void Router::setJoin(const std::optional<QString> &join)
{
    if (m_join == join)
        return;
    m_join = join;
    Q_EMIT joinChanged(m_join);
}

void Router::setWelcoming(bool welcoming)
{
    if (m_welcoming == welcoming)
        return;
    m_welcoming = welcoming;
    Q_EMIT welcomingChanged(m_welcoming);
}
