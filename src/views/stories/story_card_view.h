#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/file_rows.h"
#include "views/project/home_nav.h"
#include "views/stories/story_edit.h"

#include <QHash>
#include <QWidget>

class Account;
class FieldGrid;
class ImplementButton;
class SessionPanel;
class NumberField;
class ProgressBar;
class ProjectModel;
class QBoxLayout;
class ElidingLabel;
class QLabel;
class ReleaseMenu;
class LayoutButton;
class SmallMenu;
class SourceLinkView;
class StatusMenu;
struct StoryStyles;
struct Styles;

//! The card at the top of a story's document: key, status, note and source link, then
//! Owner, Points, Sprint, Epic and Release, and the progress of the story's epic. A
//! member who may edit changes the fields in place through the writer; a failed write
//! shows as a sentence under the fields. From an inner width of 520 the fields sit in
//! one row and the note beside the key; below, in two columns with the note under it.
class StoryCardView : public QWidget
{
    Q_OBJECT
public:
    StoryCardView(const Styles &styles, const StoryStyles &stories, ProjectModel &model, StoryWriter write,
                  QWidget *parent = nullptr);

    //! The story as the caller holds it. Whenever the store names the story's file changed,
    //! the card reads the story again from the store.
    void setStory(const QString &id, const StoryMeta &meta);
    //! The account's profiles by user id.
    void setPeople(const QHash<QString, Person> &people);
    //! The signed-in account, for the start sheet's co-author line.
    void setAccount(const Account *account);
    //! Where the implement control sends the member to switch coding on.
    void setNav(HomeNav nav);

    bool isWide() const { return m_wide; }
    //! The failure sentence shown; empty when the last write did not fail.
    QString failure() const;

    StatusMenu *statusMenu() const { return m_status; }
    SmallMenu *ownerMenu() const { return m_owner; }
    NumberField *pointsField() const { return m_points; }
    NumberField *sprintField() const { return m_sprint; }
    SmallMenu *epicMenu() const { return m_epic; }
    ReleaseMenu *releaseMenu() const { return m_release; }
    SourceLinkView *sourceLink() const { return m_source; }
    ElidingLabel *note() const { return m_note; }
    //! The epic progress row; hidden without a matching epic.
    LayoutButton *epicProgress() const { return m_progressRow; }
    QLabel *epicProgressText() const { return m_progressText; }
    //! The implement control; hidden without the edit right.
    ImplementButton *implementButton() const { return m_implement; }
    //! The story's newest coding session; hidden while it has none.
    SessionPanel *sessionPanel() const { return m_session; }

Q_SIGNALS:
    //! A file to open: the epic, from its progress row.
    void openRequested(const QString &fileId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void dress();
    void setWide(bool wide);
    //! The implement control in the header row, or on a line of its own when narrow.
    void placeImplement();
    void refreshSession();
    void edit(StoryEdit::Field field, const QString &text, qint64 number = 0);
    QWidget *field(const QString &title, QWidget *control);

    const Styles &m_styles;
    const StoryStyles &m_stories;
    ProjectModel &m_model;
    StoryWriter m_write;
    QString m_id;
    StoryMeta m_meta;
    QHash<QString, Person> m_people;
    QString m_epicId;
    bool m_wide = true;

    QLabel *m_key;
    StatusMenu *m_status;
    ElidingLabel *m_note;
    SourceLinkView *m_source;
    QBoxLayout *m_header;
    QBoxLayout *m_headerRow;
    FieldGrid *m_grid;
    SmallMenu *m_owner;
    NumberField *m_points;
    NumberField *m_sprint;
    SmallMenu *m_epic;
    ReleaseMenu *m_release;
    LayoutButton *m_progressRow;
    QLabel *m_progressCaption;
    ProgressBar *m_progress;
    QLabel *m_progressText;
    QLabel *m_failure;
    ImplementButton *m_implement;
    SessionPanel *m_session;
};
