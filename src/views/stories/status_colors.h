#pragma once

#include "views/theme/tokens.h"

#include <QString>

//! The colour token of a story status word: teal ready, blue in progress, red
//! blocked, violet in review, green done; `muted` for any other word (exact,
//! case-sensitive). Labels come from StoryStatus::labelFor.
Color::Token statusColor(const QString &status);
