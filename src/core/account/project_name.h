#pragma once

#include <QString>

namespace ProjectNaming {

//! A short project name drawn from what the user says they are building: the first
//! sentence without a leading "I want to build"-like phrase and article, cut before a
//! stop word from the third word on, at most five words, trailing ",", ";" and ":"
//! removed, its first character upper-cased; "New project" when nothing is left.
QString projectName(const QString &prompt);

} // namespace ProjectNaming
