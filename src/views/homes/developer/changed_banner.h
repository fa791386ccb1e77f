#pragma once

#include "core/rows/planning_rows.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class FirstFit;
class QLabel;

namespace Homes {
class Text;
struct Context;
} // namespace Homes

namespace Homes::Developer {

//! The amber banner over the developer's home for a story of theirs whose requirements
//! changed while they were on it: what changed, "See the change" (opens the story) and
//! "Acknowledge" (clears the change mark). The buttons stand right of the words while
//! the words keep 240 points, else under them. A failed acknowledgement is reported to
//! the home, which keeps it by story and shows it here when the banner returns.
class ChangedBanner : public QWidget
{
    Q_OBJECT
public:
    //! How the acknowledgement turned out: none when it starts, the sentence when it failed.
    using Report = std::function<void(const QString &storyId, const std::optional<QString> &failure)>;

    ChangedBanner(const Context &context, const StoryRow &row, Report report, QWidget *parent = nullptr);

    void setRow(const StoryRow &row);
    const StoryRow &row() const { return m_row; }
    void setFailure(const std::optional<QString> &failure);
    std::optional<QString> failure() const;
    QString words() const;
    //! 0 with the buttons beside the words, 1 with them under the words.
    int arrangement() const;

    //! Clears the change mark; a failure goes to the report, whether or not the banner is still there.
    QCoro::Task<> acknowledge();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showWords();

    const Context &m_context;
    StoryRow m_row;
    Report m_report;
    QLabel *m_words;
    Text *m_failure;
    FirstFit *m_fit;
};

} // namespace Homes::Developer
