#pragma once

#include <QString>

//! A new client-made row id: \a prefix, "-", the current time in whole milliseconds
//! since 1970 in lower-case base 36, "-", and 5 characters drawn uniformly from a-z
//! and 0-9 by the operating system's random source. The prefix is taken unchecked.
QString uid(const QString &prefix);

//! The same, made at \a msecsSinceEpoch instead of now; a time before 1970 counts as 0.
QString uid(const QString &prefix, qint64 msecsSinceEpoch);
