#pragma once

#include <QList>

#include <chrono>

namespace Hosted {

//! The waits between attempts to reach a server that went away: the steps in order, then,
//! for ever, a random wait between the last step and the ceiling, so that clients that
//! lost the same server do not all come back at the same moment.
struct RetrySchedule {
    QList<std::chrono::milliseconds> steps{std::chrono::seconds(1), std::chrono::seconds(2),
                                           std::chrono::seconds(5), std::chrono::seconds(10)};
    std::chrono::milliseconds ceiling{std::chrono::seconds(30)};

    //! The wait before retry \a attempt (1 for the first); \a unit, in [0, 1), places a
    //! wait past the steps between the last step and the ceiling.
    std::chrono::milliseconds delay(int attempt, double unit) const;
    //! delay() with a random unit.
    std::chrono::milliseconds delay(int attempt) const;
};

} // namespace Hosted
