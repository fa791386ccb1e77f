#pragma once

#include "views/documents/block_renderer.h"

#include <QWidget>

class LazyColumn;
struct DocStyles;

//! Two markdown texts compared block by block: unchanged blocks as they render, removed
//! ones struck through on a red tint, added ones on a green tint, each with a bar at its
//! leading edge. The tints reach into the margin; the text lines up with the rest.
//! In a scroll area only the rows in and near its view are built.
class DiffView : public QWidget
{
    Q_OBJECT
public:
    DiffView(const DocStyles &style, const QString &from, const QString &to, const BlockRenderer &render,
             QWidget *parent = nullptr);

    //! One run per block.
    qsizetype runCount() const;
    //! The rows built, one per run, in order.
    QList<QWidget *> rows() const;
    LazyColumn *column() const { return m_column; }

private:
    LazyColumn *m_column;
};
