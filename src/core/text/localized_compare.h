#pragma once

#include <QCollator>
#include <QString>

//! Compares names in the order a file browser shows them: letter case ignored and runs
//! of digits compared by value ("file 9" before "file 10"), by the rules of the current
//! locale. The "C" locale has no such rules, so English ones stand in for it.
//! Negative, zero or positive like QString::compare. Safe to call from any thread.
int localizedStandardCompare(const QString &left, const QString &right);

//! A new collator with the rules of localizedStandardCompare(), for sort keys when
//! many names are ordered at once. Not safe to share between threads.
QCollator localizedStandardCollator();
