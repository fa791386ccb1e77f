#pragma once

#include "core/rows/project_records.h"
#include "views/homes/frame/list_panel.h"

class Theme;

namespace Homes {
class Text;
} // namespace Homes

namespace Homes::Stakeholder {

//! One milestone: its marker, the title and the date (for the current one with the
//! running sprint's progress), and, unless it is the last, the connector down to the
//! next marker, green while the milestone is done.
class MilestoneRow : public QWidget
{
    Q_OBJECT
public:
    enum class Mark { done, current, ahead };

    //! `detail`: the second line.
    MilestoneRow(Theme &theme, const Milestone &milestone, const QString &detail, bool last,
                 QWidget *parent = nullptr);

    static Mark markOf(const QString &state);
    Mark mark() const { return m_mark; }
    bool isLast() const { return m_last; }
    Text *title() const { return m_title; }
    Text *detail() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    Mark m_mark;
    bool m_last;
    Text *m_title;
    Text *m_detail;
};

//! "Milestones": the project's milestones as a timeline in stored order, with how many
//! are reached; follows the facts and, for the current one's sprint figures, the stories.
class Milestones : public ListPanel
{
    Q_OBJECT
public:
    explicit Milestones(const Context &context, QWidget *parent = nullptr);

    QList<MilestoneRow *> rows() const;

private:
    //! A milestone as its row shows it.
    struct Shown
    {
        Milestone milestone;
        QString detail;
        bool last = false;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    void refresh() override;
};

} // namespace Homes::Stakeholder
