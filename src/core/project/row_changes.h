#pragma once

#include <QStringList>

//! What one change of a keyed collection of the store did, by row id: the rows it
//! added, the rows whose value it changed and the rows it took out. A reset replaced
//! the collection whole (a load), so any row may have changed and the lists are empty.
struct RowChanges
{
    QStringList inserted = {};
    QStringList updated = {};
    QStringList removed = {};
    bool reset = false;

    bool isEmpty() const { return !reset && inserted.isEmpty() && updated.isEmpty() && removed.isEmpty(); }

    friend bool operator==(const RowChanges &, const RowChanges &) = default;
};
