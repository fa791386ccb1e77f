#pragma once

#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Account;
class BrandPanel;
class PushButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
struct SignInStyles;
struct Styles;

//! The main window's screen while nobody is signed in: work e-mail and password, a
//! one-sentence failure under the fields, and links to the site's sign-up and
//! forgotten-password pages. From 1024 pixels across the brand panel fills the right
//! side. The screen never changes screens: the account's watch moves the phase on.
class SignInView : public QWidget
{
    Q_OBJECT
public:
    //! \a account, \a styles and \a signInStyles must outlive the view.
    SignInView(Account &account, const Styles &styles, const SignInStyles &signInStyles, QWidget *parent = nullptr);

    //! \a site with "login" appended after exactly one slash and the query mode=\a mode.
    static QUrl siteLink(const QUrl &site, const QString &mode);

    bool isWide() const { return m_wide; }
    bool isBusy() const { return m_busy; }
    //! The failure sentence on show, if any.
    std::optional<QString> error() const { return m_error; }

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QAbstractButton *signInButton() const;
    QAbstractButton *forgotLink() const { return m_forgot; }
    QAbstractButton *signUpLink() const { return m_signUp; }
    QWidget *formColumn() const { return m_column; }
    BrandPanel *brandPanel() const { return m_panel; }
    //! The "IDEA IN. RELEASE OUT." line above the heading, shown only when narrow.
    QWidget *narrowHeadline() const { return m_kickerRow; }

public Q_SLOTS:
    //! Signs in with the fields as typed, unless one is empty or a sign-in runs.
    void signIn();

Q_SIGNALS:
    void busyChanged(bool busy);
    void errorChanged(const std::optional<QString> &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> doSignIn(QString email, QString password);
    QWidget *buildColumn();
    QWidget *buildForm();
    void setBusy(bool busy);
    void setError(const std::optional<QString> &error);
    void setWide(bool wide);
    void refreshButton();
    void applyStyle();

    Account &m_account;
    const Styles &m_styles;
    const SignInStyles &m_signIn;
    bool m_wide = false;
    bool m_busy = false;
    bool m_focused = false;
    std::optional<QString> m_error;

    QWidget *m_column = nullptr;
    QWidget *m_kickerRow = nullptr;
    QLabel *m_kickerIdea = nullptr;
    QLabel *m_kickerRelease = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_signUpLabel = nullptr;
    QLabel *m_errorBanner = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QAbstractButton *m_forgot = nullptr;
    QAbstractButton *m_signUp = nullptr;
    PushButton *m_button = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rule = nullptr;
    BrandPanel *m_panel = nullptr;
};
