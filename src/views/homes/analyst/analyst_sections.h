#pragma once

#include <QWidget>

class BaMissingCriteria;
class BaOpenQuestions;
class BaRequirementsMap;
struct HomeContext;

//! The business analyst's lens: the requirements map across the width, then the
//! stories missing criteria and the open questions in two equal columns from 832 wide,
//! stacked below that.
class BaSections : public QWidget
{
    Q_OBJECT
public:
    explicit BaSections(const HomeContext &context, QWidget *parent = nullptr);

    BaRequirementsMap *map() const { return m_map; }
    BaMissingCriteria *missingCriteria() const { return m_missing; }
    BaOpenQuestions *questions() const { return m_questions; }

private:
    BaRequirementsMap *m_map;
    BaMissingCriteria *m_missing;
    BaOpenQuestions *m_questions;
};
