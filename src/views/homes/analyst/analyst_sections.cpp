/*
 * Stacks three views that are built in the initializer list and only placed here, with the map on
 * top and the other two side by side below it. Each then follows the project by itself, so nothing
 * is passed on from here.
 */
#include "views/homes/analyst/analyst_sections.h"

#include "views/homes/analyst/missing_criteria.h"
#include "views/homes/analyst/open_questions.h"
#include "views/homes/analyst/requirements_map.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/layouts/proportional_columns.h"

#include <QVBoxLayout>

namespace Homes::Analyst {

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_map(new RequirementsMapView(context))
    , m_missing(new MissingCriteria(context))
    , m_questions(new OpenQuestions(context))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(m_map);
    auto *pair = new QWidget;
    auto *columns = new ProportionalColumns({1, 1}, 20, 832, true, pair);
    // MissingCriteria is a plain widget and needs a panel around it; OpenQuestions is a ListPanel
    // and brings its own.
    columns->addWidget(new Panel(context.theme, tr("Stories missing acceptance criteria"),
                                 tr("QA can't test what isn't written down"), nullptr, m_missing));
    columns->addWidget(m_questions);
    column->addWidget(pair);
}

} // namespace Homes::Analyst
