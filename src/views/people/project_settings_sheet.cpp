/*
 * Lets a member rename and describe a project, change its logo or delete it, each as far as their
 * rights go. refresh() redraws from the account's copy at opening and whenever the projects
 * change, and ends in refreshButtons(), which also runs on each edit of a field. Renames and logo
 * changes go through change(), which clears the failure line, writes and reloads the account;
 * deletion has its own coroutine because it must also leave the project. The values to write are
 * copied when the change starts, so later typing doesn't alter them.
 */
#include "views/people/project_settings_sheet.h"

#include "core/account/account.h"
#include "core/account/people.h"
#include "core/account/people_images.h"
#include "core/account/roles.h"
#include "core/account/router.h"
#include "core/backend/error_text.h"
#include "core/backend/storage_addresses.h"
#include "core/text/texts_p.h"
#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/controls/project_tile.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/people/logo_row.h"
#include "views/people/people_run.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPointer>

using Color::Token;

namespace {

constexpr int settingsSheetWidth = 600;

// Deletes, moves the router off the project, reloads, and only then reports to the sheet. An empty
// failure stands for success, so a refused deletion leaves the router where it was and reloads
// nothing. The account and the router are references and must outlive the run; the sheet may go
// earlier.
QCoro::Task<> deleteAndLeave(Account &account, Router &router, QString projectId, QPointer<ProjectSettingsSheet> sheet,
                             std::function<void(const QString &)> done)
{
    QString failure;
    try {
        co_await People::deleteProject(projectId);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (failure.isEmpty()) {
        router.setProject(std::nullopt);
        co_await account.load();
    }
    if (sheet)
        done(failure);
}

} // namespace

ProjectSettingsSheet::ProjectSettingsSheet(const Styles &styles, Account &account, Router &router, ImageCache *images,
                                           const Project &project, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_account(account)
    , m_router(router)
    , m_images(images)
    , m_project(project)
    , m_picker(pickPictureWithDialog)
    , m_danger(styles.lime)
    , m_removeLink(textLinkStyle(styles.colors, 13, Token::muted))
    , m_sheet(new Sheet(styles.sheet, tr("Project settings"), QString(), settingsSheetWidth))
    , m_logo(new QWidget)
    , m_name(new TextInput(styles.input))
    , m_description(new TextArea(styles.area))
    , m_failure(plainLabel(QString()))
    , m_cancel(new PushButton(styles.quiet, tr("Cancel")))
    , m_save(new PushButton(styles.lime, tr("Save")))
{
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    const Tokens &c = styles.colors;
    const Project shown = current();
    m_danger.font = Fonts::system(13.5, QFont::DemiBold);
    // Its colours say whether the name is typed (see refreshButtons()); disabled, it keeps them.
    m_danger.disabledOpacity = 1;
    m_danger.busyOpacity = 1;
    m_danger.spinner.color = Qt::white;

    m_sheet->addContent(m_logo);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Name"), std::nullopt, m_name));
    m_description->setLineRange(3, 6);
    m_sheet->addContent(new Labeled(styles.labeled, tr("What are you building?"), std::nullopt, m_description));
    // Filled once, before the change signals are connected. refresh() leaves both fields alone, so
    // a reload of the account doesn't overwrite what is being typed.
    m_name->setText(shown.name);
    m_description->setPlainText(shown.description);
    m_name->setEnabled(edits());
    m_description->setEnabled(edits());

    // Built once, by the rights held at opening. Without it m_confirm and m_delete stay null,
    // which refresh(), refreshButtons() and deleteProject() check for.
    if (manages()) {
        m_deletion = new RoundedFrame({{}, Color::faded(c[Token::stRed], 0.3), 12});
        auto *box = new QVBoxLayout(m_deletion);
        box->setContentsMargins(16, 16, 16, 16);
        box->setSpacing(10);
        box->addWidget(styledLabel(tr("Delete this project"), Fonts::system(13.5, QFont::DemiBold), c[Token::stRed]));
        QLabel *warning = styledLabel(tr("Its files, versions, chat and history go for everyone, and its connectors are "
                                         "disconnected. This can't be undone. Type its name to confirm."),
                                      Fonts::system(12.5), c[Token::text2]);
        warning->setWordWrap(true);
        box->addWidget(warning);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        m_confirm = new TextInput(styles.input);
        m_confirm->setAccessibleName(tr("Project name, to confirm"));
        m_delete = new PushButton(m_danger, tr("Delete project"));
        row->addWidget(m_confirm, 1);
        row->addWidget(m_delete);
        box->addLayout(row);
        m_sheet->addContent(m_deletion);
        connect(m_confirm, &QLineEdit::textChanged, this, &ProjectSettingsSheet::refreshButtons);
        connect(m_delete, &QAbstractButton::clicked, this, &ProjectSettingsSheet::deleteProject);
    }
    m_failure->setWordWrap(true);
    dressLabel(m_failure, Fonts::system(12.5), c[Token::stRed]);
    m_failure->hide();
    m_sheet->addContent(m_failure);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_save);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_save, &QAbstractButton::clicked, this, &ProjectSettingsSheet::save);
    connect(m_name, &QLineEdit::textChanged, this, &ProjectSettingsSheet::refreshButtons);
    connect(m_description, &TextArea::textChanged, this, &ProjectSettingsSheet::refreshButtons);
    connect(&account, &Account::projectsChanged, this, &ProjectSettingsSheet::refresh);
    refresh();
}

// Looked up anew at each call, since a reload can change the rows. Once the project is deleted and
// gone from the account, the copy given at opening keeps the sheet filled until it closes.
Project ProjectSettingsSheet::current() const
{
    return latest(m_account.projects(), m_project);
}

bool ProjectSettingsSheet::manages() const
{
    const std::optional<Member> me = current().member(m_account.meId());
    return me && (me->admin || me->roles.contains(Role::pm));
}

bool ProjectSettingsSheet::edits() const
{
    const std::optional<Member> me = current().member(m_account.meId());
    return me && canEdit(me->roles);
}

// "  APOLLO " confirms "Apollo", as both become "apollo"; a part such as "Apol" doesn't.
bool ProjectSettingsSheet::confirms(const QString &typed, const QString &name)
{
    return Texts::trimmedHorizontally(typed).toLower() == name.toLower();
}

// isHidden() tells whether the line itself was hidden, so the text is also found while the sheet
// isn't on screen.
QString ProjectSettingsSheet::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void ProjectSettingsSheet::refresh()
{
    const Project project = current();
    m_sheet->setSubtitle(tr("%1: its name, what it's for and its logo.").arg(project.name));
    if (m_confirm)
        m_confirm->setPlaceholderText(project.name);

    // Each refresh fills the row anew, as the logo and the rights may have changed, and the button
    // pointers are replaced with it. Either can be null, so only what is there gets connected.
    const LogoButtons buttons =
        fillLogoRow(m_logo,
                    new ProjectTile(m_styles.tile, m_images, project.key, project.name, project.color,
                                    Backend::logo(project).value_or(QUrl()), 48),
                    project.logoPath.has_value(), manages(), tr("The project's admins and PM change it."), m_styles,
                    m_removeLink);
    m_upload = buttons.upload;
    m_removeLogo = buttons.remove;
    if (m_upload)
        connect(m_upload, &QAbstractButton::clicked, this, &ProjectSettingsSheet::pickLogo);
    if (m_removeLogo) {
        connect(m_removeLogo, &QAbstractButton::clicked, this, [this] {
            // Read at the click rather than at the refresh, and copied into the action, which may
            // still run after this handler has returned.
            const Project now = current();
            change([&client = m_account.client(), id = now.id, previous = now.logoPath] {
                return People::removeImage(client, People::ImageKind::projectLogo, id, previous);
            });
        });
    }
    refreshButtons();
}

void ProjectSettingsSheet::refreshButtons()
{
    const Project project = current();
    const bool changed = m_name->text() != project.name || m_description->toPlainText() != project.description;
    // Save needs all three: the right to edit, a name that isn't blank and a difference. With
    // "Apollo" stored, typing only spaces differs but keeps Save off.
    m_save->setEnabled(edits() && !Texts::trimmedHorizontally(m_name->text()).isEmpty() && changed);
    if (m_delete) {
        // Unconfirmed, a faint red button; confirmed, white on red, also while it deletes.
        const bool confirmed = confirms(m_confirm->text(), project.name);
        const QColor red = m_styles.colors[Token::stRed];
        m_danger.fill = confirmed ? red : Color::faded(red, 0.1);
        m_danger.label = confirmed ? QColor(Qt::white) : Color::faded(red, 0.6);
        // Typing or a reload comes through here while a deletion runs too; m_deleting keeps them
        // from switching the button on again.
        m_delete->setEnabled(!m_deleting && confirmed);
        m_delete->update();
    }
}

void ProjectSettingsSheet::keyPressEvent(QKeyEvent *event)
{
    // Both keys end here even when Save is off, so QDialog doesn't press a default button for
    // them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProjectSettingsSheet::save()
{
    if (!m_save->isEnabled())
        return;
    // The sheet closes once the rename is written, so a refusal shows here.
    change([&client = m_account.client(), id = current().id, name = m_name->text(),
            description = m_description->toPlainText()] {
        return People::renameProject(client, id, name, description);
    },
           [this] { accept(); });
}

void ProjectSettingsSheet::deleteProject()
{
    if (!m_delete || !m_delete->isEnabled())
        return;
    m_deleting = true;
    m_delete->setBusy(true);
    deleteAndLeave(m_account, m_router, current().id, this, [this](const QString &failure) {
        // Cleared first, because refreshButtons() reads it; after a failure the button works again
        // if the typed name still confirms.
        m_deleting = false;
        m_delete->setBusy(false);
        refreshButtons();
        if (failure.isEmpty()) {
            accept();
            return;
        }
        showFailure(tr("Couldn't delete the project: %1").arg(failure));
    });
}

// Passing the sheet as the guard lets both callbacks use its members: runChange() skips them once
// it is gone. The reload goes on even after accept() has closed the sheet.
void ProjectSettingsSheet::change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded)
{
    runChange(m_account, this, [this](const std::optional<QString> &failure) { showFailure(failure); }, std::move(action),
              std::move(succeeded));
}

void ProjectSettingsSheet::showFailure(const std::optional<QString> &failure)
{
    m_sheet->showLine(m_failure, failure);
}

void ProjectSettingsSheet::pickLogo()
{
    // An unset picker counts as cancelled, since calling an empty function throws.
    const std::optional<QString> file = m_picker ? m_picker(this, tr("Choose a logo")) : std::nullopt;
    if (!file)
        return;
    // Read after the dialog: while it was open the account may have reloaded, with another logo
    // path to pass as the previous one.
    const Project project = current();
    change([&client = m_account.client(), id = project.id, file = *file, previous = project.logoPath] {
        return People::setImage(client, People::ImageKind::projectLogo, id, file, previous);
    });
}
