#pragma once

// The generated project the planning benchmarks share.

#include "core/planning/planning.h"

class ProjectModel;

#include <QJsonObject>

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

//! 300 more epic files (500 in all with those of 10,000 stories) and 2,000 records: risks,
//! comments, checklist items, test cases.
void addEpicsAndRecords(ProjectModel &model);

} // namespace PlanningBench
