#pragma once

#include <QString>

namespace People {

//! Initials of a name: "?" without words, the first two characters of a single word,
//! else the first characters of the first two words; upper-cased. Words are split at
//! Unicode white space; characters are user-perceived (grapheme clusters).
QString initials(const QString &name);

//! The first `count` user-perceived characters (grapheme clusters) of a text.
QString leading(const QString &text, int count);
//! The same, fewer where they would pass `maxBytes` of UTF-8.
QString leading(const QString &text, int count, qsizetype maxBytes);

} // namespace People
