#pragma once

// The generated project the planning benchmarks share, and their timing.

#include "core/planning/planning.h"

#include <QJsonObject>

#include <functional>

namespace PlanningBench {

struct Project
{
    Planning::Files files;
    Planning::Versions versions;
    QJsonObject facts;
};

//! \a storyCount stories in storyCount / 50 epics, five versions per story, 40 sprints
//! (the last one running) and eight releases; the same for the same count.
Project generate(int storyCount);

//! The median CPU time of the calling thread after one run that warms caches and
//! the allocator, so that other work on a shared machine does not count.
double medianMilliseconds(int runs, const std::function<void()> &work);

} // namespace PlanningBench
