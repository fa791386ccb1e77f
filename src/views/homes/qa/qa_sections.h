#pragma once

#include "core/rows/planning_rows.h"
#include "core/project/row_changes.h"
#include "core/rows/project_records.h"
#include "views/homes/qa/toast.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class LazyColumn;
class ProjectRefresh;
class QTimer;
class QVBoxLayout;

namespace Homes {
class EmptyNote;
class Panel;
class StoryLink;
struct Context;
} // namespace Homes

namespace Homes::Qa {

class StoryLine;
class VerifyPane;

//! What a QA member sees under "Quality": the stories in review, the verified ones and
//! the bugs on the left, the verify pane of the focused story on the right (under the
//! lists below 832 wide). The focused story is the one last clicked while it exists,
//! else the first in review, else the first verified; the pane is made afresh only when
//! the focus moves to another story. Outcomes of the pane show in a toast 10 below the
//! right column for 4 seconds each. A focused story without versions gets no pane. Recomputed once per turn of the event loop after
//! the project's files, versions, facts or records change. Inside a scroll area only the
//! lines in review and verified near its view exist; a line that stays is shown anew in place.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);
    ~Sections() override;

    //! Recomputes the lists and the focus and shows them now.
    void refresh();
    //! Makes the story the focused one, until another is picked.
    void pick(const QString &fileId);
    //! Shows a new notice in the toast, replacing any other, for the toast's duration.
    void say(const QString &title, const std::optional<QString> &detail);
    //! How long a notice shows (4 seconds unless changed).
    void setToastDuration(std::chrono::milliseconds duration) { m_toastDuration = duration; }

    std::optional<QString> picked() const { return m_picked; }
    std::optional<ToastNotice> notice() const { return m_notice; }
    //! The lines built, in order.
    QList<StoryLine *> inReviewLines() const;
    QList<StoryLine *> verifiedLines() const;
    QList<StoryLink *> bugLines() const { return m_bugLines; }
    //! How many stories each list holds, built or not.
    qsizetype inReviewCount() const;
    qsizetype verifiedCount() const;
    Panel *inReviewPanel() const { return m_inReview.panel; }
    Panel *verifiedPanel() const { return m_verified.panel; }
    //! Null while there are no bugs.
    Panel *bugsPanel() const { return m_bugsPanel; }
    //! Null while no story is focused or the focused one has no versions.
    VerifyPane *verify() const { return m_verify; }
    //! The "Verify" panel standing in for the pane; null while a story is focused.
    Panel *pickPanel() const { return m_pickPanel; }
    //! Null until the first notice.
    Toast *toast() const { return m_toast; }
    QWidget *rightColumn() const { return m_right; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    //! One list of story lines in its panel, the empty text standing in while it has none.
    struct List
    {
        Panel *panel = nullptr;
        EmptyNote *empty = nullptr;
        LazyColumn *column = nullptr;
    };
    //! The height of one story line, which holds one line of text whatever it shows.
    int lineHeight();
    //! Reads every story's test cases again.
    void readCases();
    //! Follows the test-case records that \a changes names: only their stories' cases are read again.
    void followCases(const RowChanges &changes);
    void fill(List &list, const QList<StoryRow> &rows, const QString &focused);
    void fillBugs(const QList<StoryRow> &bugs);
    void place(const std::optional<StoryRow> &focus, const QHash<QString, QList<TestCase>> &cases);
    void placeToast();

    const Context &m_context;
    std::optional<QString> m_picked;
    std::optional<ToastNotice> m_notice;
    std::chrono::milliseconds m_toastDuration{4000};
    QWidget *m_left;
    QWidget *m_right;
    List m_inReview;
    List m_verified;
    QWidget *m_bugsHolder;
    Panel *m_bugsPanel = nullptr;
    QList<StoryRow> m_bugs;
    QList<StoryLink *> m_bugLines;
    int m_lineHeight = 0; //!< 0 until measured
    VerifyPane *m_verify = nullptr;
    Panel *m_pickPanel = nullptr;
    QPointer<Toast> m_toast;
    QPointer<QTimer> m_toastTimer;
    ProjectRefresh *m_refresh;
    QHash<QString, QList<TestCase>> m_cases; //!< every story's test cases, by story id
    QHash<QString, QString> m_caseStory;     //!< the story id of each test-case record
};

} // namespace Homes::Qa
