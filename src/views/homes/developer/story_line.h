#pragma once

#include "core/rows/planning_rows.h"
#include "views/controls/painted_button.h"

class QHBoxLayout;

namespace Homes {
class OwnerFace;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Developer {

//! One story in the developer's list: key, title on one line, a trailing mark (changed,
//! the blocked pill, or the points) and the owner's face. A click picks it; the picked
//! row is tinted, a row under the pointer shaded. Updated in place by setRow().
class StoryLine : public PaintedButton
{
    Q_OBJECT
public:
    StoryLine(const Context &context, const StoryRow &row, QWidget *parent = nullptr);

    void setRow(const StoryRow &row);
    const StoryRow &row() const { return m_row; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    //! What stands at the row's end: "changed", "blocked" or "<points> pts".
    QString trailing() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Mark { changed, blocked, points };
    static Mark markOf(const StoryMeta &meta);
    void placeMark();

    const Context &m_context;
    StoryRow m_row;
    bool m_selected = false;
    Text *m_key;
    Text *m_title;
    QWidget *m_mark = nullptr;
    Mark m_markKind = Mark::points;
    OwnerFace *m_face;
    QHBoxLayout *m_line;
};

} // namespace Homes::Developer
