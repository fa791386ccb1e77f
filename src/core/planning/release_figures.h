#pragma once

#include "core/rows/planning_rows.h"

#include <QString>

//! The figures of the roadmap: its releases, their forecasts and their epics. Pure
//! functions.
namespace ReleaseFigures {

//! "· lands Jun 3" when the forecast names a landing day and is not done; empty
//! otherwise. A landing text that is no day gives "· lands " alone.
QString landing(const Forecast &forecast);

} // namespace ReleaseFigures
