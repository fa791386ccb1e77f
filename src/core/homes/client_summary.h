#pragma once

#include "core/rows/project_records.h"

#include <QList>
#include <QString>

class ProjectModel;

//! What a client stakeholder's summary reads of a project: the milestones, the high
//! risks and the latest decision records. Computed afresh from the store; state and
//! severity words are matched exactly.
namespace Homes {

//! The fact "milestones" in stored order; empty when missing or unreadable.
QList<Milestone> milestones(const ProjectModel &model);
//! The milestones whose state is "done".
qsizetype reachedCount(const QList<Milestone> &milestones);

//! The risks of severity "high", in the store's order (by title).
QList<Risk> highRisks(const ProjectModel &model);

//! One decision record line: "**ADR-3** · Use Postgres · 2026" gives the label "ADR-3"
//! and the text "Use Postgres · 2026".
struct DecisionLine
{
    QString label;
    QString text;
    friend bool operator==(const DecisionLine &, const DecisionLine &) = default;
};

//! The first `limit` bullets of a markdown text that start "- **" and name an "ADR-",
//! in order, each split at its middle dots.
QList<DecisionLine> decisionLines(const QString &markdown, qsizetype limit = 5);
//! The lines of the current version of the decisions document; none without one.
QList<DecisionLine> recentDecisions(const ProjectModel &model);

} // namespace Homes
