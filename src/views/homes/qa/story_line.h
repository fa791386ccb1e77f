#pragma once

#include "core/rows/planning_rows.h"
#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

class Theme;

namespace Homes {
class OwnerFace;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Qa {

//! How a story's cases stand: "no cases", else "<passed>/<total> pass", red when one
//! fails, green when all pass, else muted. Digits keep one width each, so counts line up.
class CaseCount : public QWidget
{
    Q_OBJECT
public:
    CaseCount(Theme &theme, const QList<TestCase> &cases, QWidget *parent = nullptr);

    void setCases(const QList<TestCase> &cases);
    QString text() const { return m_text; }
    Color::Token tone() const { return m_tone; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int digitWidth() const;

    Theme &m_theme;
    QString m_text;
    Color::Token m_tone = Color::Token::muted;
};

//! One story of the "In review" and "Verified" lists: key, title, case count and owner;
//! a click picks it for the verify pane. The picked story's row is filled and reads
//! as checked to assistive technology; another row takes the hover fill under the pointer.
class StoryLine : public PaintedButton
{
    Q_OBJECT
public:
    StoryLine(const Context &context, const StoryRow &row, const QList<TestCase> &cases, bool selected,
              QWidget *parent = nullptr);

    //! Shows the story as it stands now, in place.
    void setStory(const StoryRow &row, const QList<TestCase> &cases, bool selected);
    const StoryRow &row() const { return m_row; }
    bool isSelected() const { return isChecked(); }
    CaseCount *count() const { return m_count; }

Q_SIGNALS:
    void picked(const QString &fileId);

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    const Context &m_context;
    StoryRow m_row;
    Text *m_key;
    Text *m_title;
    CaseCount *m_count;
    OwnerFace *m_face;
};

} // namespace Homes::Qa
