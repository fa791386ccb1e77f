#pragma once

#include <QHash>
#include <QString>

#include <chrono>

namespace Server {

//! At most `count` attempts per key in each `window`.
struct RateLimit {
    int count = 0;
    std::chrono::seconds window{0};
};

//! Counts attempts per key (an e-mail address) in fixed windows.
class RateLimiter
{
public:
    explicit RateLimiter(RateLimit limit);

    //! Counts an attempt for \a key; false when the key has used up its window.
    bool allow(const QString &key);

private:
    using Clock = std::chrono::steady_clock;
    struct Window {
        Clock::time_point start;
        int count = 0;
    };

    RateLimit m_limit;
    QHash<QString, Window> m_windows;
};

} // namespace Server
