#pragma once

#include "core/rows/account_rows.h"
#include "views/people/picture_picker.h"
#include "views/theme/control_styles.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Account;
class ImageCache;
class LinkButton;
class PushButton;
class QLabel;
class Router;
class Sheet;
class TextArea;
class TextInput;
struct Styles;

//! "Project settings": the project's name, what it's for and its logo; for its admins
//! and PM also deleting it for everyone once its name is typed. Save closes the sheet
//! once the rename is written; a failure stays in the sheet. A deletion returns the
//! window to the projects home.
class ProjectSettingsSheet : public QDialog
{
    Q_OBJECT
public:
    //! Everything given must outlive the sheet.
    ProjectSettingsSheet(const Styles &styles, Account &account, Router &router, ImageCache *images, const Project &project,
                         QWidget *parent = nullptr);

    void setPicturePicker(PicturePicker picker) { m_picker = std::move(picker); }

    Project current() const;
    //! Admins and the PM: logo and deletion.
    bool manages() const;
    //! Roles that edit: name and description.
    bool edits() const;
    //! Whether \a typed confirms deleting \a name: equal once trimmed and lower-cased.
    static bool confirms(const QString &typed, const QString &name);

    Sheet *sheet() const { return m_sheet; }
    TextInput *nameField() const { return m_name; }
    TextArea *descriptionField() const { return m_description; }
    TextInput *confirmField() const { return m_confirm; }
    PushButton *saveButton() const { return m_save; }
    PushButton *deleteButton() const { return m_delete; }
    PushButton *uploadButton() const { return m_upload; }
    //! "Remove" beside the logo; null without a logo or the right to change it.
    LinkButton *removeLogoButton() const { return m_removeLogo; }
    //! The deletion box; null for a viewer who doesn't manage.
    QWidget *deletion() const { return m_deletion; }
    QString failure() const;

    void save();
    void deleteProject();

protected:
    //! Return and Enter save from anywhere but the description, which takes line breaks.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void refreshButtons();
    void change(std::function<QCoro::Task<>()> action, std::function<void()> succeeded = {});
    void showFailure(const std::optional<QString> &failure);
    void pickLogo();

    const Styles &m_styles;
    Account &m_account;
    Router &m_router;
    ImageCache *m_images;
    Project m_project;
    PicturePicker m_picker;
    PushButtonStyle m_danger;
    LinkButtonStyle m_removeLink;
    bool m_deleting = false;
    Sheet *m_sheet;
    QWidget *m_logo;
    TextInput *m_name;
    TextArea *m_description;
    QWidget *m_deletion = nullptr;
    TextInput *m_confirm = nullptr;
    PushButton *m_delete = nullptr;
    PushButton *m_upload = nullptr;
    LinkButton *m_removeLogo = nullptr;
    QLabel *m_failure;
    PushButton *m_cancel;
    PushButton *m_save;
};
