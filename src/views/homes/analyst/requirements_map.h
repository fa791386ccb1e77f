#pragma once

#include "core/homes/ba_rules.h"
#include "views/controls/painted_button.h"

#include <QWidget>

#include <optional>

class ProjectRefresh;
class QLabel;
class QVBoxLayout;
class Theme;
class WidthSwitch;

namespace Homes {
class Panel;
struct Context;
} // namespace Homes

namespace Homes::Analyst {

//! A requirement's text as a link to the PRD: wrapping 13-point ink, underlined under
//! the pointer, followed for a requirement only the draft adds by a small amber mark.
class RequirementText : public PaintedButton
{
    Q_OBJECT
public:
    //! `mark`: the amber words after the text, none for an approved requirement.
    RequirementText(Theme &theme, const QString &text, const std::optional<QString> &mark, QWidget *parent = nullptr);

    //! The text as shown, the mark included.
    QString shownText() const;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_text;
    QString m_mark;
};

//! A traced story as a chip that opens it: its status dot and key; the title as tooltip.
class StoryChip : public PaintedButton
{
    Q_OBJECT
public:
    StoryChip(Theme &theme, const StoryRow &story, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_status;
};

//! The PRD's requirements with the stories that implement them and how far they are:
//! a table from 620 wide, blocks below that; then the stories no requirement traces
//! to. Absent without a markdown PRD that has versions. Follows the store's files,
//! versions and facts, rebuilding only when what it shows changed.
class RequirementsMapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tableWidth = 620;

    explicit RequirementsMapView(const Context &context, QWidget *parent = nullptr);

    //! Null while there is no PRD to show.
    Panel *panel() const { return m_panel; }
    //! True while the table (not the blocks) is shown.
    bool showsTable() const;
    //! Null when every story is traced.
    QLabel *untracedLine() const { return m_untraced; }

private:
    void refresh();
    QWidget *buildTable(const Homes::RequirementsMap &map);
    QWidget *buildBlocks(const Homes::RequirementsMap &map);
    QWidget *storyChips(const QList<StoryRow> &stories, bool inRowsOfThree);
    QWidget *coverageWord(Homes::Coverage coverage);
    RequirementText *requirementText(const Homes::BaRequirement &requirement);
    QLabel *buildUntraced(const QList<StoryRow> &untraced);

    const Context &m_context;
    QVBoxLayout *m_column;
    Panel *m_panel = nullptr;
    WidthSwitch *m_switch = nullptr;
    QLabel *m_untraced = nullptr;
    std::optional<Homes::RequirementsMap> m_shown;
    bool m_hasChangeRequest = false;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Analyst
