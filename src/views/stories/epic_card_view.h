#pragma once

#include "core/rows/file_rows.h"
#include "views/stories/story_edit.h"

#include <QWidget>

class ProgressBar;
class ProjectModel;
class QLabel;
class QVBoxLayout;
class ReleaseMenu;
class SourceLinkView;
class StatusPill;
class StoryLine;
struct StoryStyles;
struct Styles;

//! The card at the top of an epic's document: key, status and source, progress, the
//! release picker, points and stories done, and a line per story. Shows nothing when
//! the file is no epic of the project (any more).
class EpicCardView : public QWidget
{
    Q_OBJECT
public:
    EpicCardView(const Styles &styles, const StoryStyles &stories, ProjectModel &model, StoryWriter write,
                 QWidget *parent = nullptr);

    //! The epic as the caller holds it. Whenever the store names the epic's file changed,
    //! the card reads the epic again from the store.
    void setEpic(const QString &id, const StoryMeta &meta);

    //! False while there is no such epic.
    bool isShown() const;
    QString summary() const;
    QString failure() const;
    ReleaseMenu *releaseMenu() const { return m_release; }
    SourceLinkView *sourceLink() const { return m_source; }
    QList<StoryLine *> lines() const { return m_lines; }

Q_SIGNALS:
    //! A story's file id, from its line.
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void dress();

    const Styles &m_styles;
    const StoryStyles &m_stories;
    ProjectModel &m_model;
    StoryWriter m_write;
    QString m_id;
    StoryMeta m_meta;

    QWidget *m_body;
    QLabel *m_key;
    StatusPill *m_pill;
    QLabel *m_badge;
    SourceLinkView *m_source;
    ProgressBar *m_progress;
    QLabel *m_pct;
    ReleaseMenu *m_release;
    QLabel *m_summary;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<StoryLine *> m_lines;
    QLabel *m_failure;
};
