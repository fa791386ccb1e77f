#pragma once

#include "core/markdown/line_diff.h"

//! Two markdown texts compared with whole top-level blocks as the unit: one run per
//! block, the old source for a removed block, the new one otherwise.
namespace BlockDiff {

QList<LineDiff::Run> runs(const QString &from, const QString &to);

} // namespace BlockDiff
