#pragma once

#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"

namespace Homes {
class OwnerFace;
struct Context;
} // namespace Homes

namespace Homes::DevOps {

//! One item of the release checklist as a button: its box (green with a check mark
//! when done), its text (muted and struck through when done), wrapping, and the owner's
//! face. Every row but the first has a rule on its top edge. A click asks to toggle it.
class ChecklistRow : public PaintedButton
{
    Q_OBJECT
public:
    ChecklistRow(const Context &context, const ChecklistItem &item, bool first, QWidget *parent = nullptr);

    const ChecklistItem &item() const { return m_item; }
    bool isFirst() const { return m_first; }
    //! Shows \a item in place; a new owner gets a new face.
    void setItem(const ChecklistItem &item, bool first);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    //! A click, with the item as the row showed it.
    void toggle(const ChecklistItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    //! The width the text wraps in, for a row \a width wide.
    int textWidth(int width) const;
    void placeFace();

    const Context &m_context;
    ChecklistItem m_item;
    bool m_first;
    OwnerFace *m_face = nullptr;
};

} // namespace Homes::DevOps
