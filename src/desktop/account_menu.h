#pragma once

#include "desktop/desk_controls.h"

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <optional>

class Account;
class AlertSheet;
class Avatar;
class ImageCache;
class Router;
class Theme;
struct DeskStyles;

//! The signed-in user's menu, labelled with the user's avatar: all projects, the Ask
//! window, adding, changing or removing the profile photo, the theme, the web app and
//! signing out.
//! A photo change reloads the account when it succeeds, so every avatar of the user
//! follows; a failure shows the alert "Couldn't change your photo".
class AccountMenu : public DeskLayoutButton
{
    Q_OBJECT
public:
    //! Asks for a picture; none when the person cancels.
    using PhotoPicker = std::function<std::optional<QString>(QWidget *parent)>;

    //! The keys of "Ask Vantoly…", wherever the command shows.
    static QKeySequence askShortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space); }

    //! Everything given must outlive the menu.
    AccountMenu(Account &account, Router &router, Theme &theme, ImageCache *cache, const DeskStyles &styles,
                QWidget *parent = nullptr);

    //! Replaces the file dialog that picks a photo.
    void setPhotoPicker(PhotoPicker picker) { m_picker = std::move(picker); }
    //! The message of the last failed photo change while its alert is up; else empty.
    QString failure() const { return m_failure; }

Q_SIGNALS:
    //! A photo change or removal ended, successfully or not.
    void photoChangeFinished();

private:
    void refresh();
    void rebuildMenu();
    void pickPhoto();
    //! Runs \a change, then reloads the account; a failure is shown in the alert.
    void photo(std::function<QCoro::Task<>()> change);
    QCoro::Task<> doPhoto(std::function<QCoro::Task<>()> change);
    void showFailure(const QString &message);

    Account &m_account;
    Router &m_router;
    Theme &m_theme;
    QMargins m_headerMargins;
    Avatar *m_avatar;
    QMenu *m_themePicker;
    PhotoPicker m_picker;
    QString m_failure;
    QPointer<AlertSheet> m_alert;
};
