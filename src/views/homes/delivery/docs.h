#pragma once

#include "core/rows/file_rows.h"
#include "views/homes/delivery/delivery_panel.h"

#include <QWidget>

class PaintedButton;
class QVariantAnimation;

namespace Homes::Delivery {

//! The chain of living documents as tiles: each one's kind, version, name, state and
//! whose approval it waits for. A tile opens its document.
class DocumentTiles : public QWidget
{
    Q_OBJECT
public:
    DocumentTiles(const Context &context, const QList<FileRow> &docs, QWidget *parent = nullptr);

    //! The tile of one document.
    static PaintedButton *tile(const Context &context, const FileRow &doc);
};

//! The living documents: the "Artifacts" panel early on; once something is released or
//! planned (`fold`), a "Docs" card that tells how many drafts wait and opens to the tiles.
//! Shown, the card unfolds and folds in motion, its chevron turning along.
class Docs : public Block
{
    Q_OBJECT
public:
    explicit Docs(const Context &context, QWidget *parent = nullptr);
    void setFold(bool fold);
    bool isOpen() const { return m_open; }
    //! Opens or closes the folded card.
    void toggle();
    //! True while the card unfolds or folds.
    bool isMoving() const;

protected:
    QWidget *build() override;

private:
    //! Shows `card` as far unfolded as the motion is.
    void unfold(QWidget *card) const;

    QVariantAnimation *m_motion;
    bool m_fold = false;
    bool m_open = false;
    //! How far the tiles show: 0 folded, 1 open.
    qreal m_unfolded = 0;
};

} // namespace Homes::Delivery
