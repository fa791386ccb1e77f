#pragma once

#include "core/rows/planning_rows.h"
#include "views/controls/layout_button.h"

class ElidingLabel;
class QLabel;
class StatusPill;
struct StatusPillStyle;
struct StoryLineStyle;

//! One clickable story row: key, title, status and points. Below its compact width the
//! status shows as a coloured dot (its label as tooltip) instead of the pill.
class StoryLine : public LayoutButton
{
    Q_OBJECT
public:
    StoryLine(const StoryLineStyle &style, const StatusPillStyle &pill, const StoryRow &story,
              QWidget *parent = nullptr);

    const StoryRow &story() const { return m_story; }
    //! Shows \a story instead, in place.
    void setStory(const StoryRow &story);
    bool isCompact() const { return m_compact; }
    //! What it needs compact, where it turns when squeezed: it never pushes its row wider.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    //! The story's file id, on a click.
    void openRequested(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void dress();
    void setCompact(bool compact);

    const StoryLineStyle &m_style;
    const StatusPillStyle &m_pillStyle;
    StoryRow m_story;
    bool m_compact = false;
    QLabel *m_key;
    QLabel *m_dot;
    ElidingLabel *m_title;
    StatusPill *m_pill;
    QLabel *m_points;
};
