#pragma once

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

//! CPU time of the calling thread so far.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

//! The median CPU time of the calling thread doing \a work, each run after \a before,
//! which is not timed, and after one run that warms caches and the allocator, so that
//! other work on a shared machine does not count.
inline double medianMilliseconds(int runs, const std::function<void()> &before, const std::function<void()> &work)
{
    before();
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        const double start = threadMilliseconds();
        work();
        times.push_back(threadMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline double medianMilliseconds(int runs, const std::function<void()> &work)
{
    return medianMilliseconds(runs, [] {}, work);
}
