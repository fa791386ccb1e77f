#pragma once

#include <QHash>
#include <QString>

#include <chrono>

namespace Server {

struct SignInLimits {
    int freeFailures = 20;
    //! Failures are forgotten once an address has had none for this long.
    std::chrono::seconds window{std::chrono::minutes(15)};
    std::chrono::milliseconds firstDelay{500};
    std::chrono::milliseconds maxDelay{std::chrono::seconds(15)};
};

//! Slows password guessing for an address without locking its owner out: failed sign-ins are
//! counted per address (a success clears them), and once more than the free ones have failed,
//! every attempt is answered after a delay that doubles with each further failure. A correct
//! password is never refused, only answered late.
class SignInThrottle
{
public:
    explicit SignInThrottle(SignInLimits limits = {});

    //! How long an attempt for \a key waits before its answer.
    std::chrono::milliseconds delayFor(const QString &key);
    void failed(const QString &key);
    void succeeded(const QString &key);

private:
    using Clock = std::chrono::steady_clock;
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    //! The key's failures, none once its window has passed.
    int failuresOf(const QString &key, Clock::time_point now);

    SignInLimits m_limits;
    QHash<QString, Failures> m_failures;
};

} // namespace Server
