#pragma once

#include <QWidget>

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Analyst {

class MissingCriteria;
class OpenQuestions;
class RequirementsMapView;

//! The business analyst's lens: the requirements map across the width, then the
//! stories missing criteria and the open questions in two equal columns from 832 wide,
//! stacked below that.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    RequirementsMapView *map() const { return m_map; }
    MissingCriteria *missingCriteria() const { return m_missing; }
    OpenQuestions *questions() const { return m_questions; }

private:
    RequirementsMapView *m_map;
    MissingCriteria *m_missing;
    OpenQuestions *m_questions;
};

} // namespace Homes::Analyst
