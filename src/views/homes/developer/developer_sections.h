#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class ProjectRefresh;
class ProportionalColumns;
class QLabel;
class QVBoxLayout;

namespace Homes {
class Panel;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Developer {

class ChangedBanner;
class StoryDetail;
class StoryLine;

//! The developer's lens: a banner for each of their stories changed while they were on
//! it, the "Coming next" line, then their stories by status beside the picked story's
//! detail, from 832 wide (5 : 6), the detail under the list below that. It follows the
//! store and the account once per event-loop turn; rows and banners are kept by story
//! and updated in place. The picked story stays picked while it is theirs.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    QList<ChangedBanner *> banners() const;
    //! The rows of each status group, in order.
    QList<QList<StoryLine *>> groups() const;
    StoryDetail *detail() const { return m_detail; }
    //! The file id of the story in the detail; empty without one.
    QString selectedId() const;
    QString hint() const;
    //! Empty when there is no line.
    QString comingNext() const;
    QString doneLine() const;
    bool showsEmptyStory() const;

    //! Makes \a id the picked story.
    void pick(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Group
    {
        Text *count;
        Text *nothing;
        QVBoxLayout *rows;
        QList<StoryLine *> lines;
    };
    void refresh();
    //! Makes each group's layout hold its lines of \a shownByGroup, in order, moving as few
    //! lines as it can.
    void place(const QList<QList<StoryLine *>> &shownByGroup);

    const Context &m_context;
    QString m_picked;
    QHash<QString, QString> m_failures; //!< acknowledgement failures by story id
    QVBoxLayout *m_bannerColumn;
    QList<ChangedBanner *> m_banners;
    QLabel *m_comingNext;
    Panel *m_stories;
    QList<Group> m_groups;
    Text *m_done;
    QHash<QString, StoryLine *> m_lines;
    StoryDetail *m_detail = nullptr;
    Panel *m_emptyStory;
    ProportionalColumns *m_columns;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Developer
