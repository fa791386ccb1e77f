#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class DevChangedBanner;
class DevStoryDetail;
class DevStoryLine;
class ProjectRefresh;
class ProportionalColumns;
class HomePanel;
class HomeText;
class QLabel;
class QVBoxLayout;
struct HomeContext;

//! The developer's lens: a banner for each of their stories changed while they were on
//! it, the "Coming next" line, then their stories by status beside the picked story's
//! detail, from 832 wide (5 : 6), the detail under the list below that. It follows the
//! store and the account once per event-loop turn; rows and banners are kept by story
//! and updated in place. The picked story stays picked while it is theirs.
class DeveloperSections : public QWidget
{
    Q_OBJECT
public:
    explicit DeveloperSections(const HomeContext &context, QWidget *parent = nullptr);

    QList<DevChangedBanner *> banners() const;
    //! The rows of each status group, in order.
    QList<QList<DevStoryLine *>> groups() const;
    DevStoryDetail *detail() const { return m_detail; }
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
        HomeText *count;
        HomeText *nothing;
        QVBoxLayout *rows;
        QList<DevStoryLine *> lines;
    };
    void refresh();
    //! Makes each group's layout hold its lines of \a shownByGroup, in order, moving as few
    //! lines as it can.
    void place(const QList<QList<DevStoryLine *>> &shownByGroup);

    const HomeContext &m_context;
    QString m_picked;
    QHash<QString, QString> m_failures; //!< acknowledgement failures by story id
    QVBoxLayout *m_bannerColumn;
    QList<DevChangedBanner *> m_banners;
    QLabel *m_comingNext;
    HomePanel *m_stories;
    QList<Group> m_groups;
    HomeText *m_done;
    QHash<QString, DevStoryLine *> m_lines;
    DevStoryDetail *m_detail = nullptr;
    HomePanel *m_emptyStory;
    ProportionalColumns *m_columns;
    ProjectRefresh *m_refresh;
};
