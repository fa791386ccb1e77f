/*
 * Counts failed sign-ins per key and turns the count into a waiting time. The caller asks for the
 * delay, then reports failure or success. Counts live in memory, and a stale one is dropped when
 * its key is next looked up.
 */
#include "sign_in_throttle.h"

namespace Server {

namespace {

//! Keys kept before the ones whose window has passed are dropped.
constexpr qsizetype pruneFailuresAbove = 4096;

} // namespace

SignInThrottle::SignInThrottle(SignInLimits limits)
    : m_limits(limits)
{
}

int SignInThrottle::failuresOf(const QString &key, Clock::time_point now)
{
    const auto found = m_failures.constFind(key);
    if (found == m_failures.cend())
        return 0;
    if (now - found->last >= m_limits.window) {
        m_failures.erase(found);
        return 0;
    }
    return found->count;
}

std::chrono::milliseconds SignInThrottle::delayFor(const QString &key)
{
    // With the default limits 21 failures give 0 and so 500 ms, 22 give 1 s, and 26 give 16 s, cut
    // to 15 s.
    const int over = failuresOf(key, Clock::now()) - m_limits.freeFailures - 1;
    if (over < 0)
        return std::chrono::milliseconds(0);
    auto delay = m_limits.firstDelay;
    for (int i = 0; i < over && delay < m_limits.maxDelay; ++i)
        delay *= 2;
    return std::min(delay, m_limits.maxDelay);
}

void SignInThrottle::failed(const QString &key)
{
    const Clock::time_point now = Clock::now();
    if (m_failures.size() >= pruneFailuresAbove)
        m_failures.removeIf([&](const auto &entry) { return now - entry.value().last >= m_limits.window; });
    // A count whose window has passed restarts here at one.
    const int count = failuresOf(key, now);
    m_failures.insert(key, {count + 1, now});
}

void SignInThrottle::succeeded(const QString &key)
{
    m_failures.remove(key);
}

} // namespace Server
