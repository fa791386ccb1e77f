#pragma once

#include "core/account/people.h"
#include "core/backend/writes_payloads.h"
#include "views/welcome/welcome_preview.h"
#include "views/welcome/welcome_step.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class Account;
class ImageCache;
class JoinRow;
class NewProjectForm;
class PushButton;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Router;
class StartComposer;
class TextArea;
class TextInput;
class WelcomeAccountGroup;
class WelcomeProgress;
struct Styles;

//! The first-run flow of the main window for a signed-in user without a workspace:
//! join a workspace offered by an invitation or by the company's e-mail domain, or
//! create one, invite the team and start a first project. Beside the pages stand the
//! step markers and, above 980 wide, a live preview of the workspace being set up.
//!
//! The flow holds itself on screen through the router's welcoming flag from the
//! creation of a workspace until the user joins one, looks around or opens a project.
//! Its requests finish and reload the account even when the view has gone meanwhile.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    //! A first step with its offers and typed addresses, instead of asking the server.
    struct Start
    {
        WelcomeStep step;
        QList<People::Joinable> offered;
        QString typed;
    };

    //! \a account, \a router and \a styles must outlive the view; \a images may be null.
    WelcomeView(Account &account, Router &router, const Styles &styles, ImageCache *images,
                std::optional<Start> start = std::nullopt, QWidget *parent = nullptr);

    WelcomeStep step() const { return m_step; }
    QList<People::Joinable> joinable() const { return m_joinable; }
    //! The addresses to invite: those of the typed text but the user's own.
    QStringList emails() const;
    std::optional<QString> workspaceId() const { return m_workspaceId; }
    std::optional<QList<Writes::Invited>> invited() const { return m_invited; }
    bool isBusy() const { return m_busy; }
    //! The failure note's text; none while no note shows.
    std::optional<QString> failure() const { return m_failure; }
    WelcomePreview::Inputs previewInputs() const;

    // The pieces on screen, for tests; null where the current page has none.
    WelcomeAccountGroup *accountGroup() const { return m_accountGroup; }
    WelcomeProgress *progress() const { return m_progress; }
    WelcomePreview *preview() const { return m_preview; }
    QLabel *title() const { return m_title; }
    QList<JoinRow *> joinRows() const { return m_joinRows; }
    TextInput *nameField() const { return m_nameField; }
    QAbstractButton *domainCheck() const { return m_domainCheck; }
    TextArea *emailsField() const { return m_emailsField; }
    //! The page's main button: create, invite or continue.
    PushButton *primaryButton() const { return m_primary; }
    //! Copy all links, when there are two or more.
    PushButton *copyAllButton() const { return m_copyAll; }
    //! The results rows' copy buttons, in order; null where a row has no link.
    QList<QAbstractButton *> copyButtons() const { return m_copyButtons; }
    //! The note under the results.
    QLabel *resultsNote() const { return m_resultsNote; }
    //! The text buttons of the page by their titles, such as "Skip for now".
    QAbstractButton *textButton(const QString &title) const;
    StartComposer *composer() const { return m_composer; }
    //! The new-project form, while "Set it up yourself" has it open.
    NewProjectForm *newProjectForm() const;

    void join(const People::Joinable &workspace);
    void createWorkspace();
    void sendInvites();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setStep(WelcomeStep step);
    //! Builds the current page anew from the state.
    void rebuild();
    //! Brings the controls of the page on screen up to date with the state.
    void refresh();
    void refreshPreview();
    void fitToWidth();

    QWidget *heading(const QString &title, const QString &subtitle);
    QAbstractButton *link(const QString &title, std::function<void()> action);
    QWidget *errorNote();
    QWidget *joinPage();
    QWidget *createPage();
    QWidget *invitePage();
    QWidget *inviteResults();
    QWidget *projectPage();
    QWidget *loadingRow();

    QString shownName() const;

    // Outcomes of the requests, while the view is there.
    void offered(const QList<People::Joinable> &joinable);
    void joinFailed(const QString &failure);
    void joined();
    void reloadAfterJoin();
    void setUpProject();
    void createFailed(const QString &failure);
    void created();
    void inviteFailed(const QString &failure);
    void invitesSent(const QList<Writes::Invited> &invited);
    void invitesSettled();

    Account &m_account;
    Router &m_router;
    const Styles &m_styles;
    ImageCache *m_images;
    std::optional<Start> m_start;
    bool m_started = false;

    WelcomeStep m_step = WelcomeStep::loading;
    QList<People::Joinable> m_joinable;
    std::optional<QString> m_joining;
    //! A join went through but the account didn't reload; "Try again" reloads.
    bool m_joinedUnloaded = false;
    bool m_reloading = false;
    std::optional<QString> m_name;
    bool m_openToDomain = true;
    std::optional<QString> m_workspaceId;
    QString m_emailsText;
    std::optional<QList<Writes::Invited>> m_invited;
    bool m_busy = false;
    std::optional<QString> m_failure;

    WelcomeAccountGroup *m_accountGroup;
    QLabel *m_brand;
    QWidget *m_rule;
    WelcomePreview *m_preview;
    QScrollArea *m_scroll;
    QHBoxLayout *m_content;
    QVBoxLayout *m_column;
    WelcomeProgress *m_progress;
    QPointer<QWidget> m_page;
    QLabel *m_title = nullptr;
    QList<JoinRow *> m_joinRows;
    TextInput *m_nameField = nullptr;
    QAbstractButton *m_domainCheck = nullptr;
    TextArea *m_emailsField = nullptr;
    PushButton *m_primary = nullptr;
    PushButton *m_copyAll = nullptr;
    QList<QAbstractButton *> m_copyButtons;
    QLabel *m_resultsNote = nullptr;
    QList<QAbstractButton *> m_textButtons;
    QWidget *m_note = nullptr;
    QLabel *m_noteText = nullptr;
    QAbstractButton *m_tryAgain = nullptr;
    StartComposer *m_composer = nullptr;
    QPointer<NewProjectForm> m_setUp;
};
