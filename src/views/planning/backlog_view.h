#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/backlog_style.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class Account;
class BacklogCard;
class FilterChip;
class NewStoryRow;
class ProgressBar;
class ProjectModel;
class ProjectRefresh;
struct FileChanges;
class PushButton;
class QLabel;
class QLineEdit;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class Theme;

//! The backlog: every story grouped under its epic, and the stories under none, with
//! the project's totals, status filters with counts, a search over key, title and
//! owner, and for members who may edit, new epics and stories typed in place.
class BacklogView : public QWidget
{
    Q_OBJECT
public:
    BacklogView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent = nullptr);

    QString hint() const;
    int percent() const;
    //! "All", then one chip per status.
    const QList<FilterChip *> &chips() const { return m_chips; }
    QLineEdit *search() const { return m_search; }
    PushButton *newEpicButton() const { return m_newEpic; }
    PushButton *newStoryButton() const { return m_newStory; }
    NewStoryRow *addRow() const { return m_addRow; }
    //! The epic cards in order, then the card of stories under no epic.
    QList<BacklogCard *> cards() const;
    //! The sentence about the last failed action; empty when there is none.
    QString failure() const;
    //! Beside the failure while a new story or epic waits to be sent: sends it now.
    PushButton *retryButton() const { return m_retry; }
    bool isEmptyShown() const;

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh(const FileChanges &changes);
    void dress();
    void setFilter(const std::optional<QString> &filter);
    void toggle(const QString &group);
    void openAdd(const std::optional<QString> &epic);
    void commitAdd(const std::optional<QString> &epic, const QString &title);
    //! \a kept: the sentence says a write waits to be sent, which Retry sends now.
    void showFailure(const QString &sentence, bool kept = false);
    void followOutbox();
    int contentWidth() const;

    ProjectModel &m_model;
    Account &m_account;
    Theme &m_theme;
    BacklogStyle m_style;

    std::optional<QString> m_filter;
    QSet<QString> m_closed;
    //! The stories and epics as last derived from the model; a search or a filter
    //! reuses them, a change of the model derives them again.
    QList<StoryRow> m_stories;
    QList<EpicRow> m_epics;
    bool m_derived = false;
    //! The epic key (or the loose group) of each card, in order.
    QStringList m_groups;

    QScrollArea *m_scroll;
    QWidget *m_page;
    QBoxLayout *m_header;
    QLabel *m_title;
    QLabel *m_hint;
    PushButton *m_newEpic;
    ProgressBar *m_progress;
    QBoxLayout *m_filterRow;
    QList<FilterChip *> m_chips;
    QLineEdit *m_search;
    QLabel *m_failure;
    PushButton *m_retry;
    //! The failure shown says a write waits to be sent.
    bool m_kept = false;
    NewStoryRow *m_addRow;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
    PushButton *m_newStory;
    //! Recomputes once per event-loop turn after a change.
    ProjectRefresh *m_refresh;
};
