#pragma once

#include "core/rows/project_records.h"

#include <QWidget>

#include <functional>

class Theme;

namespace Homes {
class Text;
} // namespace Homes

namespace Homes::Qa {

class VerdictButton;

//! One test case under its criterion: the status mark and the case text, then either
//! the Pass / Fail pair (for a judge) or the status word, at the trailing edge while
//! 200 remain for the text, else under it, 6 lower and 26 in. A failing case is tinted
//! red; every row but the first draws a hairline along its top. The pair hands its
//! verdict word to `set`; what it means is the caller's decision. Each half is named
//! after its case ("Pass: Check: it loads"), as a screen reader tells the rows apart.
class CaseRow : public QWidget
{
    Q_OBJECT
public:
    using Set = std::function<void(const QString &verdict)>;

    CaseRow(Theme &theme, const TestCase &testCase, bool first, bool judge, Set set, QWidget *parent = nullptr);

    //! Shows `testCase` and the pair or the word, in place.
    void setCase(const TestCase &testCase, bool judge);
    const TestCase &testCase() const { return m_case; }
    bool isFirst() const { return m_first; }
    //! The Pass and Fail halves; null while the status word shows.
    VerdictButton *passButton() const { return m_pass; }
    VerdictButton *failButton() const { return m_fail; }
    //! The status word; null while the pair shows.
    Text *statusWord() const { return m_word; }
    //! The status word a stored status shows: each word capitalised.
    static QString statusLabel(const QString &status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTrailing();
    void nameVerdicts();

    Theme &m_theme;
    TestCase m_case;
    bool m_first;
    bool m_judge;
    Set m_set;
    QWidget *m_mark;
    Text *m_text;
    QWidget *m_trailing = nullptr;
    VerdictButton *m_pass = nullptr;
    VerdictButton *m_fail = nullptr;
    Text *m_word = nullptr;
};

} // namespace Homes::Qa
