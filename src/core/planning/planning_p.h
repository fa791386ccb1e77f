#pragma once

#include "core/planning/planning.h"

namespace Planning::Internal {

//! \a part of \a whole in percent, rounded halves away from zero, within 0 to 100.
//! \a whole must be positive.
qint64 percent(qint64 part, qint64 whole);

bool isDone(const StoryMeta &meta);

//! \a records plus the running sprint under "sprint" when none has its number, by number.
QList<SprintRecord> withRunning(QList<SprintRecord> records, const QJsonObject &facts);

} // namespace Planning::Internal
