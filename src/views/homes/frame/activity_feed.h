#pragma once

#include "core/rows/chat_rows.h"
#include "views/controls/painted_button.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class ProjectRefresh;
class QTextLayout;
class QVBoxLayout;

namespace Homes {

class EmptyNote;
class OwnerFace;
struct Context;

//! One line of the activity feed: the author's face, the author and what they did,
//! and how long ago. A line younger than a minute is highlighted. It opens its file
//! when it has one that still exists; otherwise it is disabled.
class ActivityRow : public PaintedButton
{
    Q_OBJECT
public:
    ActivityRow(const Context &context, QWidget *parent = nullptr);

    //! Shows `line`, linked to `link` (none: disabled), fresh or not, aged as of `now`.
    void setLine(const Activity &line, const std::optional<QString> &link, bool fresh, const QString &age);
    const Activity &line() const { return m_line; }
    bool isFresh() const { return m_fresh; }
    QString age() const { return m_age; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    //! The author and text laid out within `width`, from the top left.
    int layOut(QTextLayout &layout, int width) const;
    int textWidth(int width) const;

    const Context &m_context;
    OwnerFace *m_face;
    Activity m_line;
    std::optional<QString> m_link;
    bool m_fresh = false;
    QString m_age;
};

//! The project's latest activity, newest first: at most `limit` lines, or only the
//! agent's. Redraws every minute, and once per event-loop turn after the activity or
//! the files change; rows are kept by line id.
class ActivityFeed : public QWidget
{
    Q_OBJECT
public:
    ActivityFeed(const Context &context, int limit, bool agentOnly, QWidget *parent = nullptr);

    QList<ActivityRow *> rows() const;
    bool isEmptyShown() const;
    //! The minute timer; its timeout redraws.
    QTimer &ticker() { return m_ticker; }

private:
    void refresh();

    const Context &m_context;
    int m_limit;
    bool m_agentOnly;
    QVBoxLayout *m_column;
    EmptyNote *m_empty;
    QList<ActivityRow *> m_rows;
    QTimer m_ticker;
    ProjectRefresh *m_refresh;
};

} // namespace Homes
