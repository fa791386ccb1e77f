#pragma once

#include <QList>

//! A shortest edit script between two sequences of unit ids (equal ids, equal units):
//! which positions of the old sequence go and which of the new one come in.
namespace EditScript {

struct Marks
{
    QList<bool> removed;  //!< one per old unit
    QList<bool> inserted; //!< one per new unit
};

//! Myers' middle-snake search, linear in memory.
Marks between(const QList<int> &from, const QList<int> &to);

} // namespace EditScript
