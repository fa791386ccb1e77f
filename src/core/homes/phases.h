#pragma once

#include "core/overview/overview.h"
#include "core/rows/file_rows.h"
#include "core/text/days.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectModel;

//! The six steps of a project (Idea, Specs, Design, Build, Test, Release), computed
//! from its documents, stories, facts and checklist.
namespace Homes {

using PhaseState = Overview::PhaseState;

struct HomePhase
{
    QString label;
    PhaseState state = PhaseState::next;
    QStringList lines{}; //!< up to two status lines
    //! What the phase opens: "backlog" (a view), a file id, or nothing when empty.
    QString open{};
    friend bool operator==(const HomePhase &, const HomePhase &) = default;
};

QList<HomePhase> phases(const ProjectModel &model, const QString &today = Days::today());
//! The last phase under way, else the last being revised or started, else the first
//! not begun.
HomePhase currentPhase(const ProjectModel &model, const QString &today = Days::today());
//! A document's status line: "PRD not started", "PRD empty", "PRD v3 draft", "PRD v2",
//! "PRD v2 → v3 draft".
QString docLine(const ProjectModel &model, const QString &label, const std::optional<FileRow> &file);

} // namespace Homes
