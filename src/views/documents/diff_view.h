#pragma once

#include "views/documents/block_renderer.h"

#include <QWidget>

struct DocStyles;

//! Two markdown texts compared block by block: unchanged blocks as they render, removed
//! ones struck through on a red tint, added ones on a green tint, each with a bar at its
//! leading edge. The tints reach into the margin; the text lines up with the rest.
class DiffView : public QWidget
{
    Q_OBJECT
public:
    DiffView(const DocStyles &style, const QString &from, const QString &to, const BlockRenderer &render,
             QWidget *parent = nullptr);

    //! One row per run, in order.
    QList<QWidget *> rows() const { return m_rows; }

private:
    QList<QWidget *> m_rows;
};
