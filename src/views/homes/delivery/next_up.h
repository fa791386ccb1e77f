#pragma once

#include "core/rows/planning_rows.h"

#include <QWidget>

#include <optional>

class ProjectModel;
class Theme;

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Delivery {

//! What a story still needs before work can start, in this order and each once:
//! "estimate", "criteria", "approval", "an answer". Empty for a ready story (also for
//! one done, in progress or in review). Criteria and approval count only for a
//! markdown story file; approval only for one not brought in from an outside tool.
QStringList missing(const ProjectModel &model, const StoryRow &story);

//! How ready a release's stories are.
struct Readiness
{
    qsizetype stories = 0;
    qsizetype ready = 0;
    qint64 pct = 0; //!< ready of stories, rounded half away from zero
    QString needs;  //!< "5 criteria, 1 estimate": the most wanted first, ties by first appearance
};
Readiness readiness(const ProjectModel &model, const ReleaseRow &release);

//! The line under the readiness bar: "2 epics · 1 of 3 stories ready · still needs …".
QString readinessLine(const ReleaseRow &release, const Readiness &figures);

//! What comes after the release in progress: the readiness of the next open release,
//! or, when none is planned and the current one is half done, a dashed box that asks
//! to shape one. Nothing otherwise.
class NextUp : public QWidget
{
    Q_OBJECT
public:
    explicit NextUp(const Context &context, QWidget *parent = nullptr);

    void setReleases(const std::optional<ReleaseRow> &current, const std::optional<ReleaseRow> &later);
    //! The texts shown, top to bottom (empty when hidden).
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *strip(const ReleaseRow &release);
    QWidget *shapingBox(const ReleaseRow &current);

    const Context &m_context;
    QWidget *m_content = nullptr;
    bool m_dashed = false;
};

} // namespace Homes::Delivery
