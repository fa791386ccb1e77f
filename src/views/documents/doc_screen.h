#pragma once

#include "views/documents/block_renderer.h"
#include "views/project/home_nav.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class Account;
class DiffView;
class EditableDoc;
class ProjectModel;
class PushButton;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class StoryCardView;
struct DocStyles;
struct StoryStyles;
struct Styles;

//! A markdown file's page: its story or epic card, a line when an older version shows,
//! then the shown version as a diff against the one before it, as editable blocks, or
//! the empty state that offers to write it or to let the agent draft it. Follows the
//! latest version unless one is chosen; redraws only when its own file changes.
class DocScreen : public QWidget
{
    Q_OBJECT
public:
    //! The window's choices for this file: the version shown (none: the latest) and
    //! whether changes show (none: the default rule).
    struct Choices
    {
        std::optional<qint64> shown;
        std::optional<bool> changes;
    };

    //! \a editable: whether the user's roles may edit.
    DocScreen(const Styles &styles, const StoryStyles &stories, const DocStyles &docStyles, ProjectModel &model,
              Account *account, const QString &fileId, bool editable, BlockRenderer render, Choices choices = {},
              QWidget *parent = nullptr);

    void setChoices(std::optional<qint64> shown, std::optional<bool> changes);
    //! The desk's navigation, handed on to the story card (its "Let Vantoly build stories…").
    void setNav(HomeNav nav);

    enum class Content { empty, diff, document };
    Content content() const { return m_plan.content; }
    EditableDoc *document() const { return m_document; }
    DiffView *diff() const { return m_diff; }
    //! "Draft with Vantoly"; null unless the empty state shows to a member who may edit.
    PushButton *draftButton() const { return m_draft; }
    //! The older-version line; empty while the latest version shows.
    QString olderLine() const { return m_plan.olderLine; }
    //! The failure of the last save, shown in the line above the page until a later save
    //! reaches the server; empty when none.
    QString failure() const { return m_failure; }
    //! The line above the page: a failure, "Not saved yet · will send when back", or
    //! "Saving…" once a save has been on its way for a second; empty when hidden.
    QString notice() const;
    //! Sends the failed or waiting save again ("Retry" in the line).
    void retry();

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Plan
    {
        Content content = Content::empty;
        QString from;         // the diff's earlier text
        QString text;         // the shown text
        bool editable = false;
        bool canDraft = false;
        QString olderLine;
        bool story = false;

        friend bool operator==(const Plan &, const Plan &) = default;
    };
    Plan plan() const;
    void refresh();
    void build();
    void requestDraft();
    void showFailure(const QString &message, const QString &unsaved);
    void clearFailure();
    void updateNotice();
    void placeColumn();

    const Styles &m_styles;
    const StoryStyles &m_stories;
    const DocStyles &m_docStyles;
    QPointer<ProjectModel> m_model;
    QPointer<Account> m_account;
    const QString m_fileId;
    const bool m_canEdit;
    BlockRenderer m_render;
    std::optional<qint64> m_shown;
    std::optional<bool> m_changes;
    HomeNav m_nav;
    Plan m_plan;
    bool m_built = false;
    QScrollArea *m_scroll;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;
    EditableDoc *m_document = nullptr;
    DiffView *m_diff = nullptr;
    PushButton *m_draft = nullptr;
    StoryCardView *m_card = nullptr;
    QString m_failure;
    //! The document of the failed save, for Retry; empty when there is none.
    QString m_unsaved;
    QWidget *m_notice;
    QLabel *m_noticeText;
    PushButton *m_retry;
    //! Runs for the first second of a save on its way.
    QTimer *m_slow;
};
