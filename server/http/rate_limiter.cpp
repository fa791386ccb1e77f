#include "rate_limiter.h"

namespace Server {

namespace {

//! Keys kept before the ones whose window has ended are dropped.
constexpr qsizetype pruneWindowsAbove = 4096;

} // namespace

RateLimiter::RateLimiter(RateLimit limit)
    : m_limit(limit)
{
}

bool RateLimiter::allow(const QString &key)
{
    const Clock::time_point now = Clock::now();
    if (m_windows.size() >= pruneWindowsAbove)
        m_windows.removeIf([&](const auto &entry) { return now - entry.value().start >= m_limit.window; });
    Window &window = m_windows[key];
    if (window.count == 0 || now - window.start >= m_limit.window)
        window = {now, 0};
    if (window.count >= m_limit.count)
        return false;
    ++window.count;
    return true;
}

} // namespace Server
