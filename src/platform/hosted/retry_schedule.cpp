/*
 * Picks the wait before a retry: the listed steps first, then a point between the last step and
 * the ceiling.
 */
#include "platform/hosted/retry_schedule.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Hosted {

std::chrono::milliseconds RetrySchedule::delay(int attempt, double unit) const
{
    if (steps.isEmpty())
        return ceiling;
    if (attempt >= 1 && attempt <= steps.size())
        return steps[attempt - 1];
    if (attempt < 1)
        return steps.first();
    const std::chrono::milliseconds floor = std::min(steps.last(), ceiling);
    // With the default steps, attempt 5 and a unit of 0.5 give 10 + 20 * 0.5 = 20 seconds.
    return floor + std::chrono::milliseconds(qint64(double((ceiling - floor).count()) * std::clamp(unit, 0.0, 1.0)));
}

std::chrono::milliseconds RetrySchedule::delay(int attempt) const
{
    return delay(attempt, QRandomGenerator::global()->generateDouble());
}

} // namespace Hosted
